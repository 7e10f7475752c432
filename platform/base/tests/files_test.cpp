#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace base
