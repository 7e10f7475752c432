#include "quillex/cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillex {
namespace {

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result Run_Args(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = Run(args, out, err);
  return {status, out.str(), err.str()};
}

class CliTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("quillex-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(CliTest, ListsWordsInTheRequestedOrder) {
  const std::string file = Write("page.txt", "Zebra 1999 apple zebra banana banana apple apple");
  EXPECT_EQ(Run_Args({"index", file}).out, "apple\t3\nbanana\t2\nzebra\t2\n1999\t1\n");
  EXPECT_EQ(Run_Args({"index", "--reverse", file}).out, "1999\t1\nzebra\t2\nbanana\t2\napple\t3\n");
  EXPECT_EQ(Run_Args({"index", "--by", "count", file}).out, "apple\t3\nbanana\t2\nzebra\t2\n1999\t1\n");
  EXPECT_EQ(Run_Args({"index", "--by=count", "--reverse", file}).out, "1999\t1\nbanana\t2\nzebra\t2\napple\t3\n");
}

TEST_F(CliTest, SeveralFilesAreFramesOfOnePageAndUtf8IsConverted) {
  const std::string one = Write("one.txt", "caf\xC3\xA9 word");  // UTF-8 é separates like 0xE9
  const std::string two = Write("two.txt", "caf\xE9 Word");      // not UTF-8: taken as Windows-1252
  const Result result = Run_Args({"index", one, two});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "caf\t2\nword\t2\n");
}

TEST_F(CliTest, ErrorsPrintOneLineAndNothingElse) {
  const std::string file = Write("page.txt", "some words");
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"index"},
      {"index", "--by"},
      {"index", "--by", "length", file},
      {"index", "--sideways", file},
      {"index", file, (dir_ / "missing.txt").string()},
      {"index", dir_.string()},
  };
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST_F(CliTest, HelpDescribesTheCommands) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"index", "--help"}}) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("index [--by word|count] [--reverse] FILE..."), std::string::npos);
  }
}

}  // namespace
}  // namespace quillex
