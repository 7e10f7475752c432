/*
 * Exercises FileWatch with GoogleTest in a fresh temporary folder per test, counting posts through
 * a Mailbox poster while the watched file is replaced by rename or appended to. The cases cover
 * burst folding, other files in the folder, the owner's own change, ended and destroyed watches, a
 * missing folder, delivery through the headless window queue when no poster is given, and a writer
 * in a forked process. Most cases also sleep briefly after the expected count to show that no
 * extra post arrives late.
 */
#include "watchet/watchet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "win/headless.h"
#include "win/winuser.h"

namespace watchet {
namespace {

using namespace std::chrono_literals;

// Counts the messages posted to it.
class Mailbox {
 public:
  // The lambda captures this, so the Mailbox must outlive every FileWatch given it; each test
  // declares it before the watch.
  PostMessageFunction Poster() {
    return [this](HWND window, UINT message, WPARAM, LPARAM) {
      std::lock_guard<std::mutex> lock(mutex_);
      last_window_ = window;
      last_message_ = message;
      ++count_;
      arrived_.notify_all();
      return TRUE;
    };
  }
  // Waits until at least n messages arrived or the time is up; returns the count.
  int Wait_For(int n, std::chrono::milliseconds limit = 3000ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate guards against spurious wakeups; the count is returned even on timeout so a
    // failed expectation shows the real number.
    arrived_.wait_for(lock, limit, [&] { return count_ >= n; });
    return count_;
  }
  int Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  HWND last_window_ = nullptr;
  UINT last_message_ = 0;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  int count_ = 0;
};

// Turns a number into a distinct HWND that is only compared, never used as a window.
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Replaces the file the way saves do: a new file renamed over the old one.
void Save_By_Rename(const std::filesystem::path& path, const std::string& text) {
  // The temporary file sits in the same folder, so the rename stays within one file system and its
  // IN_MOVED_TO carries the watched name, while events for ".tmp" do not match.
  const auto temporary = path.string() + ".tmp";
  std::ofstream(temporary, std::ios::binary) << text;
  std::filesystem::rename(temporary, path);
}

class WatchetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests from sharing a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("watchet-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "dictionaries.bin";
    // The file exists before any watch starts, so each watch's baseline is a real signature.
    std::ofstream(file_) << "first";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  WatchDescription Description(uintptr_t window, UINT message = 0x401) {
    return {file_.string(), Window(window), message};
  }
  std::filesystem::path dir_, file_;
};

TEST_F(WatchetTest, ChangeByRenameOrInPlacePostsOncePerBurstToTheWindow) {
  Mailbox mail;
  FileWatch watch(mail.Poster());
  ASSERT_TRUE(watch.Start_Watch(Description(7, 0x40C)));

  Save_By_Rename(file_, "second");
  EXPECT_EQ(mail.Wait_For(1), 1);
  EXPECT_EQ(mail.last_window_, Window(7));
  EXPECT_EQ(mail.last_message_, 0x40Cu);

  // Several quick writes are one burst.
  for (int i = 0; i < 5; ++i) std::ofstream(file_, std::ios::app) << i;
  EXPECT_EQ(mail.Wait_For(2), 2);
  // Waits past several quiet periods to show no second post follows the burst.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(mail.Count(), 2);
}

TEST_F(WatchetTest, OtherFilesOfTheFolderAreNotReported) {
  Mailbox mail;
  FileWatch watch(mail.Poster());
  ASSERT_TRUE(watch.Start_Watch(Description(1)));
  // Both a write in place and a save by rename of other names in the same folder are ignored.
  std::ofstream(dir_ / "preferences.bin") << "x";
  Save_By_Rename(dir_ / "other.bin", "y");
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(mail.Count(), 0);
}

TEST_F(WatchetTest, OwnChangeIsNotReportedButAnotherWindowsIs) {
  Mailbox writer_mail, other_mail;
  FileWatch writer(writer_mail.Poster()), other(other_mail.Poster());
  ASSERT_TRUE(writer.Start_Watch(Description(1)));
  ASSERT_TRUE(other.Start_Watch(Description(2)));

  Save_By_Rename(file_, "by the writer");
  // Recorded right after the save, inside the quiet period, so the writer's burst matches its own
  // signature.
  writer.I_Modified_It();
  EXPECT_EQ(other_mail.Wait_For(1), 1);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(writer_mail.Count(), 0);

  // The next change by someone else reaches the writer again.
  Save_By_Rename(file_, "by someone else");
  // A new rename brings a new inode, so the signature differs from the one the writer recorded.
  EXPECT_EQ(writer_mail.Wait_For(1), 1);
}

TEST_F(WatchetTest, EndedOrDestroyedWatchPostsNothing) {
  Mailbox mail;
  {
    FileWatch watch(mail.Poster());
    ASSERT_TRUE(watch.Start_Watch(Description(1)));
    watch.End_Watch();
    EXPECT_FALSE(watch.Is_Watching());
    // Made while no watch runs; the restart on the next line takes this state as its baseline.
    Save_By_Rename(file_, "after end");
    ASSERT_TRUE(watch.Start_Watch(Description(1)));
  }
  Save_By_Rename(file_, "after destruction");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(mail.Count(), 0);
}

TEST_F(WatchetTest, MissingFolderCannotBeWatched) {
  FileWatch watch([](HWND, UINT, WPARAM, LPARAM) { return TRUE; });
  // inotify_add_watch fails on a folder that does not exist, so Start_Watch returns false.
  EXPECT_FALSE(watch.Start_Watch({(dir_ / "missing" / "file.bin").string(), Window(1), 1}));
  EXPECT_FALSE(watch.Is_Watching());
}

// A global, because the window procedure has no other place to count into.
int g_window_messages = 0;

LRESULT CALLBACK Counting_Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 12) ++g_window_messages;
  return DefWindowProc(window, message, wparam, lparam);
}

TEST_F(WatchetTest, WithoutAPosterTheMessageReachesTheWindowsQueue) {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = Counting_Procedure;
  window_class.lpszClassName = "WatchetTestWindow";
  RegisterClass(&window_class);
  HWND window = CreateWindow("WatchetTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_window_messages = 0;
  {
    FileWatch watch;
    ASSERT_TRUE(watch.Start_Watch({file_.string(), window, WM_USER + 12}));
    Save_By_Rename(file_, "x");
    // Run_Until_Idle dispatches queued messages; the loop gives up after 300 rounds of 10 ms.
    for (int i = 0; i < 300 && g_window_messages == 0; ++i) {
      std::this_thread::sleep_for(10ms);
      win::Run_Until_Idle();
    }
  }
  // Checked after the watch is destroyed, so exactly one message arrived and none followed.
  EXPECT_EQ(g_window_messages, 1);
  DestroyWindow(window);
}

// A writer in another process is reported to this one; the writer, which announces its own
// change, is not told of it.
TEST_F(WatchetTest, ChangeInAnotherProcessIsReportedThereNotToTheWriter) {
  // The child writes to ready once its watch runs, and the parent writes to go once its own does,
  // so both watches exist before the child saves.
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Mailbox mail;
    FileWatch watch(mail.Poster());
    // 100 and 101 stay clear of the message count the child exits with.
    if (!watch.Start_Watch(Description(9))) ::_exit(100);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(101);
    Save_By_Rename(file_, "from the child");
    watch.I_Modified_It();
    std::this_thread::sleep_for(300ms);
    ::_exit(mail.Count());
  }
  Mailbox mail;
  FileWatch watch(mail.Poster());
  ASSERT_TRUE(watch.Start_Watch(Description(4)));
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  EXPECT_EQ(mail.Wait_For(1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer was told of its own change";
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

}  // namespace
}  // namespace watchet
