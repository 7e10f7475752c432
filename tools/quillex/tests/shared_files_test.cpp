// The command line's changes to the bar's shared per-user files: every change lands, however
// many processes make them at once, and a file that cannot be used says why.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "quillex/cli.h"
#include "sitekeep/dir_file_manager.h"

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

class SharedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("quillex-shared-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    ::setenv("QUILLEX_HOME", home_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  static std::string Dictionaries_File() { return sitekeep::DirFileManager(nullptr).Get_User_Dictionaries_File(); }
  static std::string Preferences_File() { return sitekeep::DirFileManager(nullptr).Get_User_Preferences_File(); }
  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Runs body in each of several child processes at once; true when all of them exit with 0.
  static bool In_Processes(int count, const std::function<bool(int)>& body) {
    std::vector<pid_t> children;
    for (int p = 0; p < count; ++p) {
      const pid_t child = ::fork();
      if (child < 0) return false;
      if (child == 0) ::_exit(body(p) ? 0 : 1);
      children.push_back(child);
    }
    bool all = true;
    for (pid_t child : children) {
      int status = 0;
      all = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
  }

  std::filesystem::path home_;
};

// Eight processes adding 100 words each: each change is applied to the file as it is at that
// moment, under the lock from the read through the save, so no process overwrites another's.
TEST_F(SharedFilesTest, WordsAddedByManyProcessesAtOnceAllArrive) {
  ASSERT_EQ(Run_Args({"dict", "new", "D"}).status, 0);
  constexpr int kProcesses = 8, kWords = 100;
  ASSERT_TRUE(In_Processes(kProcesses, [](int p) {
    for (int i = 0; i < kWords; ++i)
      if (Run_Args({"dict", "add", "D", "w" + std::to_string(p) + "_" + std::to_string(i)}).status != 0) return false;
    return true;
  }));
  EXPECT_EQ(Run_Args({"dict", "list"}).out, "D\t" + std::to_string(kProcesses * kWords) + "\n");
}

TEST_F(SharedFilesTest, PreferencesSetByManyProcessesAtOnceAllArrive) {
  const std::vector<std::string> fields = {"words_before", "words_after", "initial_sort_column",
                                           "single_click_on_word"};
  const std::vector<std::string> last = {"7", "9", "1", "true"};
  ASSERT_TRUE(In_Processes(static_cast<int>(fields.size()), [&](int p) {
    const std::string first = p == 3 ? "false" : p == 2 ? "0" : "2";
    for (int i = 0; i < 30; ++i)
      if (Run_Args({"prefs", "set", fields[static_cast<size_t>(p)], first}).status != 0) return false;
    return Run_Args({"prefs", "set", fields[static_cast<size_t>(p)], last[static_cast<size_t>(p)]}).status == 0;
  }));
  const std::string shown = Run_Args({"prefs", "show"}).out;
  for (size_t i = 0; i < fields.size(); ++i)
    EXPECT_NE(shown.find(fields[i] + "\t" + last[i] + "\n"), std::string::npos) << shown;
}

// A file that cannot be used is reported in one line that says what is wrong with it, and left
// as it is.
TEST_F(SharedFilesTest, AnUnusableFileIsNamedWithWhatIsWrong) {
  const std::string header("DICT_FILE\0\0\1\0\0\0\0\0\0\0", 19);
  const std::string empty_set = header + "\x0DIgnored words" + std::string(8, '\0');
  const struct {
    std::string bytes;
    std::string says;
  } cases[] = {
      {"not a dictionaries file", "is damaged"},
      {empty_set + "x", "is damaged"},  // bytes after the last dictionary
      {std::string("DICT_FILE\0\0\2\0\0\0\0\0\0\0", 19), "is of another version"},
  };
  for (const auto& c : cases) {
    Write(Dictionaries_File(), c.bytes);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"dict", "list"}, {"dict", "ignore", "x"}}) {
      const Result result = Run_Args(args);
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err, "quillex: the dictionaries file '" + Dictionaries_File() + "' " + c.says + "\n");
    }
    std::ifstream in(Dictionaries_File(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
  }
  std::filesystem::remove(Dictionaries_File());
  std::filesystem::create_directories(Dictionaries_File());
  EXPECT_EQ(Run_Args({"dict", "list"}).err,
            "quillex: the dictionaries file '" + Dictionaries_File() + "' cannot be read: Is a directory\n");
}

// The reader takes what `prefs set` would take: a value it refuses reads as the default.
TEST_F(SharedFilesTest, PreferenceLimitsAreTheSameForReaderAndWriter) {
  ASSERT_EQ(Run_Args({"prefs", "set", "list_font", "Arial,1000,1000"}).status, 0);
  EXPECT_NE(Run_Args({"prefs", "show"}).out.find("list_font\tArial,1000,1000\n"), std::string::npos);
  for (const char* font : {"Arial,1001,400", "Arial,-1001,400", "Arial,2147483647,400", "Arial,10,1001"})
    EXPECT_EQ(Run_Args({"prefs", "set", "list_font", font}).status, 2) << font;

  std::ifstream in(Preferences_File(), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  const int32_t huge = 2147483647;
  std::memcpy(bytes.data() + 40, &huge, 4);  // the list font's height
  Write(Preferences_File(), bytes);
  const Result shown = Run_Args({"prefs", "show"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.out.find("list_font\tMS Sans Serif,-8,400\n"), std::string::npos) << shown.out;
}

// Every file a command reads must be a regular file of at most 64 MiB: a device, a pipe with no
// writer, a folder or a larger file is refused at once, in one line, with status 2.
TEST_F(SharedFilesTest, InputFilesThatAreNotRegularOrTooLargeAreRefusedAtOnce) {
  std::filesystem::create_directories(home_);
  const std::string fifo = (home_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = (home_ / "big.txt").string();
  std::filesystem::resize_file((std::ofstream(big), big), (size_t{64} << 20) + 1);  // sparse
  const std::string kb = (home_ / "kb.DUriv").string();
  ASSERT_EQ(Run_Args({"kb", "--kb", kb, "mkcat", "Notes"}).status, 0);
  const struct {
    std::string path;
    std::string why;
  } files[] = {{"/dev/zero", "not a regular file"},
               {fifo, "not a regular file"},
               {home_.string(), "Is a directory"},
               {big, "larger than 64 MiB"}};
  for (const auto& file : files) {
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"index", file.path},
             {"kb", "--kb", kb, "import", file.path},
             {"kb", "--kb", kb, "add", "--title", "t", "--category", "Notes", "--text-file", file.path},
         }) {
      const Result result = Run_Args(args);
      EXPECT_EQ(result.status, 2) << args[0] << " " << file.path;
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.err, "quillex: cannot read '" + file.path + "': " + file.why + "\n");
    }
  }
  EXPECT_EQ(Run_Args({"kb", "--kb", kb, "list"}).out, "# no entries (0 in all)\n") << "nothing was added";
}

}  // namespace
}  // namespace quillex
