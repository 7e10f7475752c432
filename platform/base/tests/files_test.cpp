#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace base {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Files, ReadsWholeFilesAndReplacesThemWithoutTemporariesLeftBehind) {
  const auto folder = std::filesystem::temp_directory_path() / ("quillex-durable-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto path = folder / "file.bin";
  const std::string bytes("first\0second", 12);
  ASSERT_TRUE(Write_File_Atomically(path.string(), bytes));
  EXPECT_EQ(Read(path), bytes);
  ASSERT_TRUE(Write_File_Atomically(path.string(), "new", 0600));
  EXPECT_EQ(Read(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);

  EXPECT_EQ(Read_Whole_File(path.string()), "new");
  EXPECT_EQ(Read_Whole_File((folder / "none").string()), std::nullopt);
  EXPECT_EQ(Read_Whole_File((folder / "none").string(), /*missing_is_empty=*/true), "");
  EXPECT_EQ(Read_Whole_File(folder.string()), std::nullopt);  // a folder is not a file

  // A folder that does not exist: nothing is written, the call says so.
  EXPECT_FALSE(Write_File_Atomically((folder / "missing" / "file.bin").string(), "x"));
  std::filesystem::remove_all(folder);
}

// Only regular files are read, and only up to the cap: a pipe without a writer, an endless device
// and an oversized file are refused at once with the reason.
TEST(Files, ReadsOnlyRegularFilesUpToTheCap) {
  const auto folder = std::filesystem::temp_directory_path() / ("quillex-read-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (folder / "big").string();
  std::filesystem::resize_file((std::ofstream(big), big), 4097);  // sparse: nothing is written
  const std::string exact = (folder / "exact").string();
  std::filesystem::resize_file((std::ofstream(exact), exact), 4096);
  const struct {
    std::string path;
    size_t cap;
    std::optional<size_t> size;
    std::string why;
  } cases[] = {
      {fifo, kMaxFileBytes, std::nullopt, "not a regular file"},
      {"/dev/zero", kMaxFileBytes, std::nullopt, "not a regular file"},
      {folder.string(), kMaxFileBytes, std::nullopt, "Is a directory"},
      {big, 4096, std::nullopt, "larger than 4096 bytes"},
      {big, size_t{1} << 20, 4097, ""},
      {exact, 4096, 4096, ""},
      {exact, 4095, std::nullopt, "larger than 4095 bytes"},
      {(folder / "none").string(), kMaxFileBytes, std::nullopt, "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::optional<std::string> bytes = Read_Whole_File(c.path, false, &why, c.cap);
    EXPECT_EQ(bytes ? std::optional<size_t>(bytes->size()) : std::nullopt, c.size) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  EXPECT_EQ(Read_Whole_File(big), std::string(4097, '\0'));
  std::filesystem::resize_file(big, (size_t{1} << 20) + 1);
  std::string why;
  EXPECT_FALSE(Read_Whole_File(big, false, &why, size_t{1} << 20));
  EXPECT_EQ(why, "larger than 1 MiB");
  std::filesystem::remove_all(folder);
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writers killed in the middle of saves leave nothing behind once the next save is done, and
// named temporaries of writers that died (where anonymous files are not to be had) go then too;
// those of live writers and of other files stay.
TEST(Files, KilledWritersLeaveNoTemporaryFiles) {
  const auto folder = std::filesystem::temp_directory_path() / ("quillex-killed-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "file.bin").string();
  const std::string bytes(4 << 20, 'x');
  for (int round = 0; round < 12; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
      for (;;) Write_File_Atomically(path, bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + round % 4 * 5));
    ::kill(writer, SIGKILL);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
  }

  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string dead_temporary = "file.bin.tmp." + std::to_string(dead) + ".3";
  const std::string live_temporary = "file.bin.tmp." + std::to_string(::getpid()) + ".999999";
  const std::string other_file = "other.bin.tmp." + std::to_string(dead) + ".1";
  for (const std::string& name : {dead_temporary, live_temporary, other_file}) std::ofstream(folder / name) << "x";

  ASSERT_TRUE(Write_File_Atomically(path, "last"));
  EXPECT_EQ(Listing(folder), (std::vector<std::string>{"file.bin", live_temporary, other_file}));
  EXPECT_EQ(Read(path), "last");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace base
