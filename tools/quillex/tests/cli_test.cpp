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

const std::string kSite = QUILLEX_TESTDATA "/site/";

TEST_F(CliTest, IndexesHtmlPagesWithTheirFrames) {
  const Result frameset = Run_Args({"index", "--by", "count", kSite + "index.htm"});
  EXPECT_EQ(frameset.status, 0) << frameset.err;
  EXPECT_NE(frameset.out.find("\ntide\t3\n"), std::string::npos) << frameset.out;  // two in frame 2, one in 3
  EXPECT_NE(frameset.out.find("\nskiff\t1\n"), std::string::npos);
  EXPECT_EQ(frameset.out.find("dover"), std::string::npos);   // only in a drop-down list
  EXPECT_EQ(frameset.out.find("hidden"), std::string::npos);  // script text
  // As a file: URL, and together with a plain text file: the counts add up.
  const std::string text = Write("extra.txt", "tide tide");
  const Result mixed = Run_Args({"index", "--by", "count", "file://" + kSite + "index.htm", text});
  EXPECT_TRUE(mixed.out.starts_with("tide\t5\n")) << mixed.out;
  const Result page = Run_Args({"index", Write("p.html", "<title>Title words</title><p>One <b>two</b> one")});
  EXPECT_EQ(page.out, "one\t2\ntwo\t1\n");
}

TEST_F(CliTest, PrintsContextsSelectionsAndPositions) {
  const Result contexts = Run_Args({"contexts", kSite + "index.htm", "Tide", "--before", "1", "--after", "1"});
  EXPECT_EQ(contexts.status, 0) << contexts.err;
  EXPECT_EQ(contexts.out,
            "tide\t2\t0\tThe tide rises \n"
            "tide\t2\t1\tThe tide falls \n"
            "tide\t3\t0\tlow tide.  Skiff \n");  // the line break after "." shown as spaces
  EXPECT_EQ(Run_Args({"contexts", kSite + "index.htm", "nowhere"}).out, "");

  EXPECT_EQ(Run_Args({"select", kSite + "index.htm", "2", "1", "3"}).out, "The tide rises \n");
  EXPECT_EQ(Run_Args({"select", kSite + "iframes.htm", "2", "0", "1"}).out, "A \n");

  const Result position =
      Run_Args({"position", kSite + "index.htm", "tide", "2", "1", "--before", "1", "--after", "1"});
  EXPECT_EQ(position.out, "8\t3\n");
  EXPECT_EQ(Run_Args({"position", kSite + "index.htm", "Tide", "2", "0"}).out, "0\t0\n");  // case counts
}

TEST_F(CliTest, PageCommandErrorsPrintOneLine) {
  const std::string page = kSite + "index.htm";
  const std::vector<std::vector<std::string>> bad = {
      {"contexts", page},
      {"contexts", page, "tide", "--before"},
      {"contexts", page, "tide", "--before", "-1"},
      {"contexts", page, "tide", "--after", "x"},
      {"contexts", (dir_ / "missing.htm").string(), "tide"},
      {"contexts", "http://example.com/page.htm", "tide"},
      {"select", page, "2", "1"},
      {"select", page, "0", "0", "1"},  // a frameset has no text
      {"select", page, "9", "0", "1"},
      {"select", page, "two", "0", "1"},
      {"select", page, "2", "0", "1", "--before", "1"},
      {"position", page, "tide", "2"},
      {"position", page, "tide", "2", "1", "--wide"},
      {"index", dir_.string() + "/folder.htm"},
  };
  std::filesystem::create_directories(dir_ / "folder.htm");
  for (const auto& args : bad) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 2) << args[0] << " " << args.size();
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quillex: ")) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

TEST_F(CliTest, HelpDescribesTheCommands) {
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"index", "--help"}, {"select", "--help"}}) {
    const Result result = Run_Args(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("index [--by word|count] [--reverse] FILE..."), std::string::npos);
    EXPECT_NE(result.out.find("position PAGE WORD FRAME OCCURRENCE [--before N] [--after N]"), std::string::npos);
  }
}

}  // namespace
}  // namespace quillex
