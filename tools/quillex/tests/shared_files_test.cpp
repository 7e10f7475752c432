// The command line's changes to the bar's shared per-user files: every change lands, however
// many processes make them at once, and a file that cannot be used says why.

#include <gtest/gtest.h>
#include <sqlite3.h>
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

#include "run_cli.h"

namespace quillex {
namespace {

class SharedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() /
            ("quillex-shared-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(home_);
    // The user's folder, private as the commands make it (an open one is warned about).
    std::filesystem::create_directories(home_);
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all);
    ::setenv("QUILLEX_HOME", home_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  static std::string Dictionaries_File() { return sitekeep::DirFileManager(nullptr).Get_User_Dictionaries_File(); }
  static std::string Preferences_File() { return sitekeep::DirFileManager(nullptr).Get_User_Preferences_File(); }
  static void Write(const std::string& path, const std::string& bytes) {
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

namespace quillex {
namespace {

mode_t Mode_Of(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// With the XDG folders, everything the commands create is the user's alone: folders 0700 (and
// the missing parents), files 0600, the knowledge base's write-ahead log and shared memory
// included. A folder that exists keeps its mode, with a warning when others can read it.
class PrivateFilesTest : public SharedFilesTest {
 protected:
  void SetUp() override {
    SharedFilesTest::SetUp();
    ::unsetenv("QUILLEX_HOME");
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    SharedFilesTest::TearDown();
  }
};

TEST_F(PrivateFilesTest, FoldersAndFilesAreTheUsersAlone) {
  const mode_t old_mask = ::umask(022);
  EXPECT_EQ(Run_Args({"kb", "mkcat", "Notes"}).err, "");
  EXPECT_EQ(Run_Args({"dict", "new", "Fruit", "apple"}).err, "");
  EXPECT_EQ(Run_Args({"prefs", "set", "words_after", "3"}).err, "");
  ::umask(old_mask);
  const std::filesystem::path data = home_ / "data", config = home_ / "config";
  for (const auto& folder : {data, data / "quillex", config, config / "quillex"})
    EXPECT_EQ(Mode_Of(folder), 0700u) << folder;
  for (const auto& file : {data / "quillex" / "knowledge.DUriv", data / "quillex" / "user.Dictionaries",
                           config / "quillex" / "wordlight.preferences"})
    EXPECT_EQ(Mode_Of(file), 0600u) << file;

  // SQLite gives the write-ahead log and the shared memory the database's own mode.
  ::umask(022);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data / "quillex" / "knowledge.DUriv").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE probe(x); INSERT INTO probe VALUES (1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  ::umask(old_mask);
  EXPECT_EQ(Mode_Of(data / "quillex" / "knowledge.DUriv-wal"), 0600u);
  EXPECT_EQ(Mode_Of(data / "quillex" / "knowledge.DUriv-shm"), 0600u);
  sqlite3_close(db);

  // An open folder keeps its mode and is pointed out, once per command, in one line.
  std::filesystem::permissions(data / "quillex", std::filesystem::perms(0755));
  const Result listed = Run_Args({"dict", "list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.err, "quillex: warning: other users can read '" + (data / "quillex").string() +
                            "' (chmod 700 it to keep your files private)\n");
  EXPECT_EQ(Mode_Of(data / "quillex"), 0755u);
  EXPECT_EQ(Run_Args({"kb", "--kb", (home_ / "other.DUriv").string(), "list"}).err, "") << "not the user's folder";
}

}  // namespace
}  // namespace quillex

namespace quillex {
namespace {

std::string Export_With_Entry(const std::string& title_json, const std::string& text_json = "\"t\"") {
  return R"({"format": "quillex-kb", "version": 1, "categories": [{"id": 1, "parent": 0, "name": "Notes"}],
    "entries": [{"id": 1, "category": 1, "date": 45000.5, "date_status": "valid", "host": "", "protocol": "",
    "port": "", "path": "", "parameters": "", "frame": 0, "start_word": 0, "word_length": 0, "title": )" +
         title_json + R"(, "keywords": [], "text": )" + text_json + "}]}";
}

// Texts are refused, never cut: a NUL would cut an entry's field there, and every field has a
// limit that add and import share, so what is stored exports and imports again.
TEST_F(SharedFilesTest, EntryTextsWithANulOrOverTheirLimitAreRefused) {
  const std::string kb = (home_ / "kb.DUriv").string();
  auto import = [&](const std::string& json) {
    Write((home_ / "in.json").string(), json);
    return Run_Args({"kb", "--kb", kb, "import", (home_ / "in.json").string()});
  };
  const struct {
    std::string json;
    std::string error;
  } refused[] = {
      {Export_With_Entry(R"("a\u0000b")"), "entry 1: field 'title' contains a NUL character"},
      {Export_With_Entry('"' + std::string(255, 'x') + '"'), "entry 1: field 'title' is longer than 254 characters"},
      {Export_With_Entry('"' + std::string(1 << 20, 'x') + '"'), "entry 1: field 'title' is longer than 254 characters"},
      {Export_With_Entry(R"("t")", R"("a\u0000b")"), "entry 1: field 'text' contains a NUL character"},
  };
  for (const auto& c : refused) {
    const Result result = import(c.json);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "quillex: " + c.error + "\n");
  }
  const std::string longest(254, 'x');
  ASSERT_EQ(import(Export_With_Entry('"' + longest + '"')).status, 0);
  const std::string listed = Run_Args({"kb", "--kb", kb, "list"}).out;
  EXPECT_NE(listed.find("\t" + longest + "\t"), std::string::npos) << listed;

  const std::string nul_text = (home_ / "nul.txt").string();
  Write(nul_text, std::string("a\0b", 3));
  const std::vector<std::string> add = {"kb", "--kb", kb, "add", "--category", "Notes"};
  auto add_with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = add;
    args.insert(args.end(), more.begin(), more.end());
    return Run_Args(args);
  };
  EXPECT_EQ(add_with({"--title", std::string(255, 'x'), "--text", "t"}).err,
            "quillex: the title is longer than 254 characters\n");
  EXPECT_EQ(add_with({"--title", "t", "--text-file", nul_text}).err, "quillex: the text contains a NUL character\n");
  EXPECT_EQ(add_with({"--title", "t", "--text", "t", "--keywords", std::string(2049, 'k')}).err,
            "quillex: a keyword is longer than 2048 characters\n");
  EXPECT_EQ(Run_Args({"kb", "--kb", kb, "mkcat", std::string(2049, 'c')}).err,
            "quillex: a category name is longer than 2048 characters\n");
}

}  // namespace
}  // namespace quillex
