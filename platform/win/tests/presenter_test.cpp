/*
 * Tests the notices the installed presenter receives: the life of top-level windows, paint damage,
 * capture and cursor changes, the thread a notice comes from, the one-presenter rule, and what
 * wakes the message loop's wait. test::Cleanup owns the Test_Presenter the fixture refers to, and
 * it is the installed presenter during each test. Each recorded notice carries its event name,
 * window, rectangle and thread. Sequence() drops damaged and cursor notices, so ordering checks
 * depend only on window state changes, and those two kinds are checked separately.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "gdi/wingdi.h"
#include "testing/recorder.h"

using test::Notice;

namespace {

class PresenterTest : public ::testing::Test {
 protected:
  test::Cleanup cleanup_;
  // A reference, not a copy: Clear and the hooks set on it act on the installed presenter.
  test::Test_Presenter& presenter_ = cleanup_.presenter;
  const char* cls_ = test::Recording_Class("PresenterRecorder", 0, test::System_Brush(COLOR_WINDOW));

  // Notices in arrival order as (event, window), without damaged and cursor.
  std::vector<std::pair<std::string, HWND>> Sequence() {
    std::vector<std::pair<std::string, HWND>> out;
    for (auto& n : presenter_.Notices()) {
      if (n.what != "damaged" && n.what != "cursor") out.emplace_back(n.what, n.window);
    }
    return out;
  }
};

TEST_F(PresenterTest, TopLevelWindowsAreAnnouncedThroughTheirLifeAndChildrenAreNot) {
  HWND top = CreateWindowEx(0, cls_, "One", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  // A top-level popup that is never made visible: it gets created and moved but no shown.
  HWND hidden = CreateWindowEx(0, cls_, "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  // The HWND_MESSAGE parent makes a message-only window, which produces no notices at all.
  HWND message_only = CreateWindowEx(0, cls_, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && child && hidden && message_only);
  SetWindowText(top, "Two");
  SetWindowText(child, "not told");
  MoveWindow(top, 30, 40, 200, 100, TRUE);
  MoveWindow(top, 30, 40, 200, 100, TRUE);  // no change: nothing to tell
  ShowWindow(top, SW_HIDE);
  DestroyWindow(top);
  DestroyWindow(hidden);
  DestroyWindow(message_only);
  using S = std::vector<std::pair<std::string, HWND>>;
  // Visible creation gives created, moved, shown; the child's text and the message-only window
  // give nothing; hiding is told before destruction.
  EXPECT_EQ(Sequence(), (S{{"created", top},
                           {"moved", top},
                           {"shown", top},
                           {"created", hidden},
                           {"moved", hidden},
                           {"text", top},
                           {"moved", top},
                           {"hidden", top},
                           {"destroyed", top},
                           {"destroyed", hidden}}));
  auto moves = presenter_.Of("moved", top);
  ASSERT_EQ(moves.size(), 2u);
  // Screen rectangles as left, top, right, bottom: position 10,20 with size 200x100 gives
  // 10,20,210,120.
  EXPECT_EQ(moves[0].rect, (RECT{10, 20, 210, 120}));
  EXPECT_EQ(moves[1].rect, (RECT{30, 40, 230, 140}));
}

TEST_F(PresenterTest, SurfacesAreReportedDamagedOncePerPaintRound) {
  HWND top = CreateWindowEx(0, cls_, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  auto damage = presenter_.Of("damaged");
  ASSERT_EQ(damage.size(), 1u);  // frame, client and child painted in one round
  EXPECT_EQ(damage[0].window, top);
  // Equal to the window rectangle, frame included, since the window sits at 0,0.
  EXPECT_EQ(damage[0].rect, (RECT{0, 0, 200, 100}));

  presenter_.Clear();
  RECT part{2, 3, 6, 8};
  // A 4x5 part of the child is reported as exactly that part, moved from the child's client
  // coordinates to the screen through ClientToScreen.
  InvalidateRect(child, &part, TRUE);
  win::Run_Until_Idle();
  damage = presenter_.Of("damaged");
  ASSERT_EQ(damage.size(), 1u);
  POINT origin{0, 0};
  ClientToScreen(child, &origin);
  EXPECT_EQ(damage[0].rect, (RECT{origin.x + 2, origin.y + 3, origin.x + 6, origin.y + 8}));

  presenter_.Clear();
  win::Run_Until_Idle();
  EXPECT_TRUE(presenter_.Of("damaged").empty());  // nothing drawn, nothing told
}

// The window belongs to the worker thread. A move made from the main thread must be told on the
// worker, which is checked with the thread id stored in the notice.
TEST_F(PresenterTest, ChangesMadeFromAnotherThreadAreToldOnTheOwnerThread) {
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  DWORD owner = 0;
  std::thread thread([&] {
    owner = win::Current_Thread_Id();
    made.set_value(CreateWindowEx(0, cls_, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr));
    MSG msg;
    while (!stop && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  });
  // The promise also orders the write to owner before this read.
  HWND hwnd = made.get_future().get();
  presenter_.Clear();
  SetWindowPos(hwnd, nullptr, 5, 5, 60, 60, SWP_NOZORDER | SWP_NOACTIVATE);
  // stop is set before the WM_NULL post, so the woken GetMessage leads to the loop seeing stop and
  // ending.
  stop = true;
  PostMessage(hwnd, WM_NULL, 0, 0);
  thread.join();
  auto moves = presenter_.Of("moved", hwnd);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].thread, owner);
  EXPECT_NE(moves[0].thread, win::Current_Thread_Id());
  EXPECT_EQ(presenter_.Of("destroyed", hwnd).size(), 1u);  // the thread ended with its window
}

TEST_F(PresenterTest, CaptureAndCursorChangesAreTold) {
  HWND top = CreateWindowEx(0, cls_, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  presenter_.Clear();
  // A repeated SetCapture to the same window and a repeated SetCursor with the same cursor add no
  // notice; ReleaseCapture is told as capture with a null window.
  SetCapture(top);
  SetCapture(top);  // no change
  ReleaseCapture();
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(wait);
  SetCursor(wait);
  using S = std::vector<std::pair<std::string, HWND>>;
  EXPECT_EQ(Sequence(), (S{{"capture", top}, {"capture", nullptr}}));
  EXPECT_EQ(presenter_.Of("cursor").size(), 1u);
}

TEST_F(PresenterTest, OnlyOnePresenterIsInstalledAtATime) {
  test::Test_Presenter second;  // its constructor's installation is refused
  EXPECT_EQ(win::Installed_Presenter(), &presenter_);
  // Refused while another presenter is installed, leaving the current one in place.
  EXPECT_FALSE(win::Install_Presenter(&second));
  EXPECT_EQ(win::Installed_Presenter(), &presenter_);
}

// The message loop waits on its queue's eventfd and on the presenter's descriptors with poll():
// a post from another thread, a readable descriptor and a timeout each end the wait.
TEST_F(PresenterTest, WaitsEndOnPostsDescriptorsAndTimeouts) {
  // A hidden popup used only as a target for posts.
  HWND hwnd = CreateWindowEx(0, cls_, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The read end joins the poll set; descriptor_ready reads one byte and posts WM_USER plus that
  // byte, so GetMessage has a message to return.
  presenter_.descriptors = {pipe_fds[0]};
  presenter_.descriptor_ready = [&](int fd) {
    char byte;
    ASSERT_EQ(read(fd, &byte, 1), 1);
    PostMessage(hwnd, WM_USER + byte, 0, 0);
  };
  MSG msg;
  // Posted from another thread while GetMessage waits, so only the queue's eventfd can wake it.
  std::thread poster([&] { PostMessage(hwnd, WM_USER, 0, 0); });
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  poster.join();
  EXPECT_EQ(msg.message, WM_USER);

  // Byte value 5 makes descriptor_ready post WM_USER + 5, showing the descriptor woke the wait.
  std::thread writer([&] { ASSERT_EQ(write(pipe_fds[1], "\x05", 1), 1); });
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  writer.join();
  EXPECT_EQ(msg.message, WM_USER + 5u);

  // An empty queue and no handles: the 20 ms pass and the wait times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
  PostMessage(hwnd, WM_USER, 0, 0);
  // A queued message ends the wait at once with WAIT_OBJECT_0 + 0, the index just past the zero
  // handles.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);
  // A count of one with a null handle array is rejected.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  // Cleared before the pipe is closed so the presenter no longer polls the closed descriptor.
  presenter_.descriptors.clear();
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
