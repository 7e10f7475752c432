#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace base
