/*
 * Tests the process, shell and clipboard layer from the caller's side. It checks command-line
 * splitting, and that started programs get their arguments, environment and working folder and
 * report exit codes and timeouts. The shell tests set QUILLEX_SHELL_RECORD, so each allowed open
 * is written to a record file as tab-separated words instead of being launched; an empty record
 * shows that nothing started. The clipboard test checks ownership by one open thread and
 * replacement of data.
 */
#include "system/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "system/clipboard.h"
#include "system/shell.h"
#include "system/sync.h"
#include "test_folder.h"

namespace {

// A missing file yields an empty string, which tests use to show that nothing was written.
std::string Read_File(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CommandLineTest, SplitsAsTheSystemDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /s word", {"C:\\Program Files\\x.exe", "/s", "word"}},
      {"a\\\\b \\\"q", {"a\\\\b", "\"q"}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"\"\"", {""}},
      {"\"unterminated quote", {"unterminated quote"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.words, sys::Split_Command_Line(c.line)) << c.line;
}

TEST(ProcessTest, ArgumentsArriveUnchangedAndTheExitCodeIsReported) {
  TestFolder folder;
  std::string out = folder.Path() + "/args";
  // Single quotes are not quote characters to the splitter, so 'c' arrives with its quotes.
  // $HOME;x arrives unexpanded, which shows the program is started from an argument vector, not
  // through a shell. The first word after the -c script becomes $0.
  std::string line = "sh -c \"printf '%s|' \\\"$@\\\" > " + out + "; exit 7\" sh \"a b\" 'c' \"$HOME;x\"";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &information));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(information.hProcess, 10000));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(information.hProcess, &code));
  EXPECT_EQ(7u, code);
  EXPECT_EQ("a b|'c'|$HOME;x|", Read_File(out));  // no shell saw the arguments
  // The thread handle is signalled too once the process has ended.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(information.hThread, 0));
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
}

TEST(ProcessTest, WaitTimesOutAndTerminationSetsTheCode) {
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(sys::Create_Process({"sleep", "30"}, "", &information));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(information.hProcess, 200));
  // The timeout must not come back before the full 200 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  DWORD code = 0;
  GetExitCodeProcess(information.hProcess, &code);
  EXPECT_EQ(STILL_ACTIVE, code);
  EXPECT_TRUE(TerminateProcess(information.hProcess, 3));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(information.hProcess, INFINITE));
  GetExitCodeProcess(information.hProcess, &code);
  EXPECT_EQ(3u, code);
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);

  // A writable array, because CreateProcessA takes a modifiable command line.
  char missing[] = "/nonexistent/program --flag";
  EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &information));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST(ProcessTest, EnvironmentAndWorkingFolderAreGivenToTheProgram) {
  TestFolder folder;
  char line[] = "sh -c \"printf '%s %s' \\\"$QX_VALUE\\\" \\\"$(pwd)\\\" > out\"";
  // NUL-separated entries; the literal's own terminator adds the final empty entry that ends the
  // block. The relative path out lands in the working folder.
  const char environment[] = "QX_VALUE=given\0PATH=/usr/bin:/bin\0";
  PROCESS_INFORMATION information{};
  ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, const_cast<char*>(environment),
                             folder.Path().c_str(), nullptr, &information));
  WaitForSingleObject(information.hProcess, 10000);
  CloseHandle(information.hThread);
  CloseHandle(information.hProcess);
  // The expected folder is compared in canonical form, matching what pwd prints when the path
  // contains symbolic links.
  EXPECT_EQ("given " + std::filesystem::canonical(folder.Path()).string(), Read_File(folder.Path() + "/out"));
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = folder_.Path() + "/opened";
    setenv("QUILLEX_SHELL_RECORD", record_.c_str(), 1);
    script_ = folder_.Path() + "/tool.sh";
    // The script writes its arguments, each followed by |, to ran beside itself; owner_all makes
    // it executable.
    std::ofstream(script_) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/ran\"\n";
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }
  void TearDown() override { unsetenv("QUILLEX_SHELL_RECORD"); }
  // ShellExecuteA returns an INT_PTR-sized value in which anything above 32 means success.
  static INT_PTR Open(const char* file, const char* parameters = nullptr, const char* operation = "open") {
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, operation, file, parameters, nullptr, 1));
  }
  TestFolder folder_;
  std::string record_;
  std::string script_;
};

TEST_F(ShellTest, DocumentAddressesFilesAndFoldersAreOpenedWithArgumentVectors) {
  // The shell metacharacters must reach the record unchanged, as one word.
  const char* mail = "mailto:?Subject=%5bFrom%20my%5d&Body=a;b`c`$(x)";
  const std::string document = folder_.Path() + "/page.html";
  std::ofstream(document) << "<html></html>";
  const std::string spaced = folder_.Path() + "/a b.txt";
  std::ofstream(spaced) << "text";
  const std::string opened[] = {"http://example.com/a?b=1&c=2", mail, "HTTPS://example.com", "ftp://example.com/f",
                                document, "file://" + spaced, "file://localhost" + document, folder_.Path()};
  // The record lines carry no parameters, so "ignored" is never passed to the opener.
  for (const std::string& address : opened) EXPECT_GT(Open(address.c_str(), "ignored", nullptr), 32) << address;
  std::string expected;
  for (const std::string& address : opened) expected += "xdg-open\t" + address + "\n";
  EXPECT_EQ(expected, Read_File(record_));
}

// An address taken from data never starts a program: executables, launchers and other schemes
// are refused, whichever way they are written.
TEST_F(ShellTest, ProgramsAndOtherSchemesAreRefused) {
  const std::string launcher = folder_.Path() + "/app.desktop";
  std::ofstream(launcher) << "[Desktop Entry]\nExec=sh\n";
  // An escaped dot still resolves to the script and is refused.
  const std::string escaped = "file://" + folder_.Path() + "/tool%2Esh";
  const struct {
    std::string file;
    INT_PTR result;
  } cases[] = {
      {script_, SE_ERR_ACCESSDENIED},
      {"tool.sh", SE_ERR_FNF},  // relative to this process's folder, not the script's
      {"file://" + script_, SE_ERR_ACCESSDENIED},
      {escaped, SE_ERR_ACCESSDENIED},
      {"file://otherhost" + script_, SE_ERR_FNF},
      {"file://" + folder_.Path() + "/tool%00.sh", SE_ERR_FNF},
      {launcher, SE_ERR_ACCESSDENIED},
      {"/dev/null", SE_ERR_ACCESSDENIED},
      {"javascript:alert(1)", SE_ERR_NOASSOC},
      {"smb://host/share/tool.exe", SE_ERR_NOASSOC},
      {"data:text/html,x", SE_ERR_NOASSOC},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, Open(c.file.c_str())) << c.file;
  // With a working folder given, the relative name is found there and refused as a program.
  EXPECT_EQ(SE_ERR_ACCESSDENIED,
            reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "tool.sh", nullptr, folder_.Path().c_str(), 1)));
  EXPECT_EQ("", Read_File(record_));
}

TEST_F(ShellTest, FailuresAreAtMost32) {
  EXPECT_EQ(SE_ERR_FNF, Open((folder_.Path() + "/missing.html").c_str()));
  EXPECT_EQ(SE_ERR_FNF, Open(""));
  // Only the open operation is accepted; print gets SE_ERR_NOASSOC.
  EXPECT_EQ(SE_ERR_NOASSOC, Open("http://example.com", nullptr, "print"));
  EXPECT_EQ("", Read_File(record_));
}

TEST_F(ShellTest, ProgramsTheSystemChoseAreStartedWithTheirParameters) {
  // The parameter line is split into words, so the quoted "two words" stays one word.
  EXPECT_TRUE(sys::Start_Program(script_, "/s \"two words\"", ""));
  EXPECT_EQ(script_ + "\t/s\ttwo words\n", Read_File(record_));
  unsetenv("QUILLEX_SHELL_RECORD");
  EXPECT_TRUE(sys::Start_Program(script_, "-x \"a b\"", ""));
  std::string ran = folder_.Path() + "/ran";
  // The script runs on its own, so the test polls for up to 5 seconds (500 × 10 ms).
  for (int i = 0; i < 500 && Read_File(ran).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ("-x|a b|", Read_File(ran));
}

TEST(ClipboardTest, PlainTextIsHandedOverAndReadBack) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  for (const char* text : {"first", "Copy of the entry\r\n"}) {  // the second replaces and frees the first
    HGLOBAL memory = GlobalAlloc(GHND, strlen(text) + 1);
    std::memcpy(GlobalLock(memory), text, strlen(text) + 1);
    GlobalUnlock(memory);
    EXPECT_EQ(memory, SetClipboardData(CF_TEXT, memory));
  }
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // Reading needs an open clipboard, even though IsClipboardFormatAvailable works while it is
  // closed.
  EXPECT_EQ(nullptr, GetClipboardData(CF_TEXT));  // not open
  EXPECT_EQ(ERROR_CLIPBOARD_NOT_OPEN, GetLastError());

  ASSERT_TRUE(OpenClipboard(nullptr));
  bool other_thread_opened = true;
  // While this thread holds the clipboard, another thread cannot open it.
  std::thread([&] { other_thread_opened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other_thread_opened);
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(nullptr, data);
  EXPECT_STREQ("Copy of the entry\r\n", static_cast<const char*>(GlobalLock(data)));
  GlobalUnlock(data);
  EXPECT_EQ(nullptr, GetClipboardData(CF_UNICODETEXT));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(CloseClipboard());
  // A second close fails because the clipboard is no longer open.
  EXPECT_FALSE(CloseClipboard());
}

}  // namespace
