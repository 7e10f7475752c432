/*
 * Tests the message queue: post order and WM_QUIT, PeekMessage filters, cross-thread sends,
 * removal of windows left by ended threads, send timeouts, WM_COPYDATA, routing of other
 * processes' handles through a ForeignWindows transport, delivery of incoming cross-process
 * messages, timers on the test and real clocks, and nested modal loops. The fixture's Cleanup and
 * recording class let a test read, through Recorder, what each window procedure received, and
 * Set_Handler lets a test answer chosen messages itself. Worker threads create windows by class
 * name and pump their own loop until a stop flag plus a WM_NULL post ends it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

#include "testing/recorder.h"
#include "win/foreign.h"

using test::Recorder;

namespace {

class QueueTest : public ::testing::Test {
 protected:
  test::Cleanup cleanup_;
  const char* cls_ = test::Recording_Class();
  // Style 0, so the window is never shown.
  HWND Make_Window() { return CreateWindowEx(0, cls_, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(QueueTest, PostedMessagesComeInOrderAndQuitEndsGetMessage) {
  HWND hwnd = Make_Window();
  PostMessage(hwnd, WM_USER + 1, 1, 0);
  PostMessage(hwnd, WM_USER + 2, 2, 0);
  PostMessage(nullptr, WM_USER + 3, 3, 0);  // a thread message
  // Queued last and seen last; its exit code arrives as wParam.
  PostQuitMessage(9);
  MSG msg;
  std::vector<UINT> seen;
  // GetMessage returns zero for WM_QUIT, so the loop body never records it, yet msg holds it
  // afterwards.
  while (GetMessage(&msg, nullptr, 0, 0)) {
    seen.push_back(msg.message);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 9u);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(Recorder::Get().Of(WM_USER + 3).size(), 0u);  // thread messages reach no window
}

TEST_F(QueueTest, PeekFiltersByWindowAndRangeAndDropsMessagesOfDestroyedWindows) {
  HWND a = Make_Window(), b = Make_Window();
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(b, WM_USER + 1, 0, 0);
  // A second message for a, which must vanish together with a.
  PostMessage(a, WM_TIMER + 0x1000, 0, 0);
  MSG msg;
  // The window filter skips a's first message; PM_NOREMOVE leaves b's message queued for the next
  // peek.
  ASSERT_TRUE(PeekMessage(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  // A range filter finds the same message by number, this time removing it.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  DestroyWindow(a);
  // a's two messages went with it and b's was removed, so the queue is empty.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, SendAcrossThreadsRunsOnTheOwnerThreadAndWaitsForTheResult) {
  HWND main_window = Make_Window();
  std::promise<HWND> made;
  std::atomic<bool> stop{false};
  std::atomic<DWORD> worker_thread{0};
  std::thread worker([&] {
    worker_thread = win::Current_Thread_Id();
    // Created on the worker, so the worker owns it and sends to it must run there.
    HWND hwnd = CreateWindowEx(0, "TestRecorder", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    made.set_value(hwnd);
    MSG msg;
    while (!stop && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    DestroyWindow(hwnd);
  });
  HWND worker_window = made.get_future().get();

  DWORD pid = 0;
  // The thread id comes back as the result and the process id through the out parameter: both
  // threads share one process.
  EXPECT_EQ(GetWindowThreadProcessId(worker_window, &pid), worker_thread.load());
  EXPECT_EQ(pid, win::Current_Process_Id());
  EXPECT_EQ(GetWindowThreadProcessId(main_window, nullptr), win::Current_Thread_Id());

  // The worker's window procedure, while handling our send, sends back to our window: we run it
  // while we wait, so neither thread blocks the other.
  std::atomic<DWORD> ran_on{0};
  Recorder::Get().Set_Handler([&](HWND hwnd, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 5 && hwnd == worker_window) {
      ran_on = win::Current_Thread_Id();
      // With w = 4: 10 * 4 + 7 = 47, where 7 is the main thread's answer to the nested send.
      return 10 * static_cast<LRESULT>(w) + SendMessage(main_window, WM_USER + 6, 0, 0);
    }
    if (m == WM_USER + 6) return 7;
    return std::nullopt;
  });
  EXPECT_EQ(SendMessage(worker_window, WM_USER + 5, 4, 0), 47);
  EXPECT_EQ(ran_on.load(), worker_thread.load());

  // A worker may post to our window; it arrives in our queue.
  PostMessage(worker_window, WM_USER + 7, 0, 0);
  // A post from a third thread to a main-thread window still lands in the main thread's queue.
  std::thread poster([&] { PostMessage(main_window, WM_USER + 8, 1, 2); });
  poster.join();
  MSG msg;
  // The range filter skips anything else queued, such as the worker's earlier traffic.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_USER + 8, WM_USER + 8, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, main_window);

  stop = true;
  // Wakes the worker's GetMessage so it sees stop, leaves its loop and destroys its window.
  PostMessage(worker_window, WM_NULL, 0, 0);
  worker.join();
  EXPECT_FALSE(IsWindow(worker_window));
  // Sending to a window whose thread is gone fails instead of waiting forever.
  EXPECT_EQ(SendMessage(worker_window, WM_USER + 5, 1, 0), 0);
}

TEST_F(QueueTest, WindowsLeftByAnEndedThreadAreRemoved) {
  // Visible, so it is active before the worker's visible window takes activation from it.
  HWND parent = CreateWindowEx(0, cls_, "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), parent);
  HWND left = nullptr, child = nullptr;
  std::thread worker([&] {
    left = CreateWindowEx(0, "TestRecorder", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // No WM_PARENTNOTIFY: that is a send to this thread, which is waiting in join().
    child = CreateWindowEx(WS_EX_NOPARENTNOTIFY, "TestRecorder", "", WS_CHILD, 0, 0, 5, 5, parent, nullptr, nullptr,
                           nullptr);
  });
  // When the thread ends, its windows are destroyed, including the child it created under the main
  // thread's parent.
  worker.join();
  EXPECT_FALSE(IsWindow(left));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  // Posting to the destroyed handle fails.
  EXPECT_FALSE(PostMessage(left, WM_USER, 0, 0));
  // The worker's window took the activation; this thread heard of it through its queue.
  win::Run_Until_Idle();
  auto activate = Recorder::Get().Of(WM_ACTIVATE);
  ASSERT_FALSE(activate.empty());
  EXPECT_EQ(activate.back().hwnd, parent);
  // The last WM_ACTIVATE at parent carries WA_INACTIVE in its low word.
  EXPECT_EQ(LOWORD(activate.back().wparam), WA_INACTIVE);
}

TEST_F(QueueTest, SendMessageTimeoutGivesUpOnABusyThread) {
  std::promise<HWND> made;
  std::promise<void> release;
  auto released = release.get_future();
  std::thread worker([&] {
    HWND hwnd = CreateWindowEx(0, "TestRecorder", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    made.set_value(hwnd);
    released.wait();  // busy: not reading its queue
    win::Run_Until_Idle();
    DestroyWindow(hwnd);
  });
  HWND hwnd = made.get_future().get();
  DWORD_PTR result = 99;
  // The worker is parked in released.wait() and reads no messages, so the send cannot run within
  // 20 ms and returns 0.
  EXPECT_EQ(SendMessageTimeout(hwnd, WM_USER, 0, 0, SMTO_ABORTIFHUNG, 20, &result), 0);
  release.set_value();
  worker.join();
  EXPECT_EQ(Recorder::Get().Of(WM_USER).size(), 0u);  // withdrawn, never run late
}

TEST_F(QueueTest, CopyDataArrivesWithTheSenderAndBytes) {
  HWND receiver = Make_Window();
  std::string received;
  HWND sender_seen = nullptr;
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_COPYDATA) return std::nullopt;
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    received.assign(static_cast<const char*>(data->lpData), data->cbData);
    sender_seen = reinterpret_cast<HWND>(w);
    return static_cast<LRESULT>(data->dwData);
  });
  char text[] = "search words";
  // dwData 3 and cbData 12, since strlen leaves out the terminator; received holds exactly those
  // 12 characters and the handler returns 3.
  COPYDATASTRUCT cds{3, static_cast<DWORD>(strlen(text)), text};
  EXPECT_EQ(SendMessage(receiver, WM_COPYDATA, reinterpret_cast<WPARAM>(receiver), reinterpret_cast<LPARAM>(&cds)), 3);
  EXPECT_EQ(received, "search words");

  // From the transport's thread, as another process's request arrives.
  LRESULT result = 0;
  std::atomic<bool> delivered{false};
  std::thread transport([&] {
    // Blocks this thread until the receiver's owner thread has run the handler, which is why the
    // main thread pumps with Run_Until_Idle until delivered is set.
    EXPECT_TRUE(
        win::Deliver_Copy_Data(receiver, reinterpret_cast<HWND>(0x1234), 5, "from afar", win::kInfinite, &result));
    delivered = true;
  });
  while (!delivered) win::Run_Until_Idle();
  transport.join();
  EXPECT_EQ(result, 5);
  EXPECT_EQ(received, "from afar");
  EXPECT_EQ(sender_seen, reinterpret_cast<HWND>(0x1234));
}

// A transport that records posts, copied bytes, set text and show commands, and answers each send
// with message + 1 so routing through it can be seen.
class FakeForeign : public win::ForeignWindows {
 public:
  bool Post(HWND window, UINT message, WPARAM, LPARAM) override {
    posts.emplace_back(window, message);
    return true;
  }
  bool Send(HWND, UINT message, WPARAM, LPARAM, DWORD, LRESULT* result) override {
    *result = message + 1;
    return true;
  }
  bool Copy_Data(HWND, HWND, const COPYDATASTRUCT& data, DWORD, LRESULT* result) override {
    copied.assign(static_cast<const char*>(data.lpData), data.cbData);
    *result = 1;
    return true;
  }
  bool Send_Text(HWND, UINT message, WPARAM wparam, std::string* text, DWORD, LRESULT* result) override {
    if (message == WM_SETTEXT) set_text = *text;
    // Gives up to wparam characters; the caller still fits them to its buffer with room for the
    // terminator.
    if (message == WM_GETTEXT) *text = std::string("far away text").substr(0, wparam);
    *result = 1;
    return true;
  }
  BOOL Is_Window(HWND) override { return TRUE; }
  BOOL Show_Window(HWND, int command) override {
    shown = command;
    return TRUE;
  }
  BOOL Set_Foreground_Window(HWND) override { return TRUE; }
  std::vector<std::pair<HWND, UINT>> posts;
  std::string copied;
  std::string set_text;
  int shown = -1;
};

TEST_F(QueueTest, HandlesOfOtherProcessesGoToTheTransport) {
  // The upper 32 bits hold this process's id plus one and the lower bits a local part;
  // Process_Of_Window reads the process from the upper bits, so the handle is not local.
  HWND other = reinterpret_cast<HWND>((static_cast<uintptr_t>(win::Current_Process_Id() + 1) << 32) | 0x123);
  EXPECT_FALSE(win::Is_Local_Handle(other));
  EXPECT_EQ(win::Process_Of_Window(other), win::Current_Process_Id() + 1);
  EXPECT_FALSE(PostMessage(other, WM_USER, 0, 0));  // no transport yet
  // With no transport, a foreign handle is reported as absent; once FakeForeign is set, its
  // Is_Window answers.
  EXPECT_FALSE(IsWindow(other));
  FakeForeign fake;
  win::Set_Foreign_Windows(&fake);
  EXPECT_TRUE(PostMessage(other, 1025, 16, 0));
  // The fake's message + 1 answer shows the send went to the transport.
  EXPECT_EQ(SendMessage(other, WM_USER, 0, 0), static_cast<LRESULT>(WM_USER + 1));
  char bytes[] = "abc";
  COPYDATASTRUCT cds{0, 3, bytes};
  // Goes through Copy_Data with the three bytes; the fake returns 1.
  EXPECT_EQ(SendMessage(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
  // Text crosses as text; messages whose parameters point to data that cannot cross are refused.
  EXPECT_TRUE(SetWindowText(other, "new title"));
  char title[6];
  // Buffer of 6: the fake's first six characters are cut to five plus the terminator, and 5 is
  // returned.
  EXPECT_EQ(SendMessage(other, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title)), 5);
  EXPECT_STREQ(title, "far a");
  RECT rect{};
  DWORD_PTR answer = 0;
  for (UINT refused : {UINT{WM_NCCALCSIZE}, UINT{WM_NOTIFY}, UINT{WM_WINDOWPOSCHANGED}, 0x1000u + 5 /* a list-view item */,
                       0x1100u + 4 /* a tree-view item's rectangle */}) {
    EXPECT_FALSE(SendMessageTimeout(other, refused, 0, reinterpret_cast<LPARAM>(&rect), SMTO_NORMAL, 100, &answer))
        << refused;
  }
  // A posted WM_SETTEXT is refused and never reaches the fake, whose posts then hold only message
  // 1025.
  EXPECT_FALSE(PostMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("lost")));
  EXPECT_TRUE(IsWindow(other));
  ShowWindow(other, SW_RESTORE);
  DWORD pid = 0;
  GetWindowThreadProcessId(other, &pid);
  // Removed before the checks so that foreign routing does not stay installed.
  win::Set_Foreign_Windows(nullptr);
  EXPECT_EQ(fake.posts, (std::vector<std::pair<HWND, UINT>>{{other, 1025u}}));
  EXPECT_EQ(fake.copied, "abc");
  EXPECT_EQ(fake.set_text, "new title");
  EXPECT_EQ(fake.shown, SW_RESTORE);
  EXPECT_EQ(pid, win::Current_Process_Id() + 1);
  // Incoming messages for windows that do not exist here are refused.
  EXPECT_FALSE(win::Deliver_Posted_Message(other, WM_USER, 0, 0));
}

// What arrives from another process carries its addresses: a pointer message is refused before
// any window procedure sees it, and text comes as text.
TEST_F(QueueTest, IncomingPointerMessagesAreRefusedAndTextIsCarried) {
  HWND hwnd = CreateWindowEx(0, cls_, "old", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  Recorder::Get().Clear();
  LRESULT result = 0;
  // An address from another process's space; here it may not be dereferenced.
  LPARAM far_address = 0x7f0000001234;
  EXPECT_FALSE(win::Deliver_Sent_Message(hwnd, WM_SETTEXT, 0, far_address, 1000, &result));
  EXPECT_FALSE(win::Deliver_Sent_Message(hwnd, WM_GETMINMAXINFO, 0, far_address, 1000, &result));
  EXPECT_FALSE(win::Deliver_Posted_Message(hwnd, WM_NOTIFY, 0, far_address));
  EXPECT_FALSE(win::Deliver_Sent_Message(hwnd, 0x1000 + 75, 0, far_address, 1000, &result));
  EXPECT_TRUE(Recorder::Get().Log().empty());
  // A plain message without pointer parameters is delivered.
  EXPECT_TRUE(win::Deliver_Sent_Message(hwnd, WM_USER + 1, 2, 3, 1000, &result));

  std::string text = "carried";
  EXPECT_TRUE(win::Deliver_Text_Message(hwnd, WM_SETTEXT, 0, &text, 1000, &result));
  text.clear();
  // wparam 4 leaves room for three characters and the terminator: "car", with a result of 3.
  EXPECT_TRUE(win::Deliver_Text_Message(hwnd, WM_GETTEXT, 4, &text, 1000, &result));
  EXPECT_EQ(text, "car");
  EXPECT_EQ(result, 3);
  // Only text messages take this path; WM_USER is refused.
  EXPECT_FALSE(win::Deliver_Text_Message(hwnd, WM_USER, 4, &text, 1000, &result));
}

TEST_F(QueueTest, TimersFollowTheTestClock) {
  HWND hwnd = Make_Window();
  // A window timer's id is returned as given.
  ASSERT_EQ(SetTimer(hwnd, 7, 100, nullptr), 7u);
  EXPECT_EQ(win::Run_Until_Idle(), 0);
  // At 99 ms of a 100 ms period nothing fires; the hundredth millisecond fires it.
  win::Advance_Clock(99);
  win::Run_Until_Idle();
  EXPECT_TRUE(Recorder::Get().Of(WM_TIMER).empty());
  win::Advance_Clock(1);
  win::Run_Until_Idle();
  ASSERT_EQ(Recorder::Get().Of(WM_TIMER).size(), 1u);
  EXPECT_EQ(Recorder::Get().Of(WM_TIMER)[0].wparam, 7u);
  // A late timer fires once, not once per missed period.
  win::Advance_Clock(1000);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Of(WM_TIMER).size(), 2u);
  EXPECT_TRUE(KillTimer(hwnd, 7));
  // The second kill finds no timer.
  EXPECT_FALSE(KillTimer(hwnd, 7));
  win::Advance_Clock(1000);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Of(WM_TIMER).size(), 2u);

  // A timer procedure is called instead of the window procedure; timers die with their window.
  static int calls = 0;
  calls = 0;
  // The callback receives the id, so calls == 8 means one call, and the window procedure gets no
  // WM_TIMER for it.
  SetTimer(hwnd, 8, 50, [](HWND, UINT, UINT_PTR id, DWORD) { calls += static_cast<int>(id); });
  win::Advance_Clock(50);
  win::Run_Until_Idle();
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(Recorder::Get().Of(WM_TIMER).size(), 2u);
  DestroyWindow(hwnd);
  DWORD due;
  // Destroying the window removed timer 8, so no timer remains due.
  EXPECT_FALSE(win::Next_Timer_Due(&due));
}

TEST_F(QueueTest, OnTheRealClockGetMessageWakesForTheNextTimer) {
  HWND hwnd = Make_Window();
  win::Install_Presenter(nullptr);  // with no presenter, the real clock runs
  DWORD start = GetTickCount();
  SetTimer(hwnd, 3, 20, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));  // nothing is posted: only the timer can wake it
  DWORD waited = GetTickCount() - start;
  // Reinstalls the Cleanup's presenter for the rest of the test and its teardown.
  win::Install_Presenter(&cleanup_.presenter);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 3u);
  // At least the 20 ms period passed before the timer woke GetMessage.
  EXPECT_GE(waited, 20u);
}

TEST_F(QueueTest, NestedModalLoopsEndInnermostFirstAndQuitIsPassedOn) {
  HWND outer = Make_Window(), inner = Make_Window();
  std::vector<INT_PTR> results;
  Recorder::Get().Set_Handler([&](HWND hwnd, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER && hwnd == outer) {
      PostMessage(inner, WM_USER + 1, 0, 0);
      // Runs a nested loop from inside outer's handler; outer's loop cannot return before this one
      // does, so 11 is recorded first.
      results.push_back(win::Run_Modal_Loop(inner));
      PostMessage(outer, WM_USER + 2, 0, 0);
      return 0;
    }
    if (m == WM_USER + 1) win::End_Modal_Loop(inner, 11);
    // w is 0 here, so outer ends with 22.
    if (m == WM_USER + 2) win::End_Modal_Loop(outer, static_cast<INT_PTR>(w) + 22);
    return std::nullopt;
  });
  PostMessage(outer, WM_USER, 0, 0);
  results.push_back(win::Run_Modal_Loop(outer));
  EXPECT_EQ(results, (std::vector<INT_PTR>{11, 22}));
  EXPECT_FALSE(win::Is_In_Modal_Loop(outer));

  PostQuitMessage(3);
  // A queued WM_QUIT ends the loop with -1 and is left in the queue for the next GetMessage or
  // PeekMessage.
  EXPECT_EQ(win::Run_Modal_Loop(outer), -1);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);

  // With nothing to do, the presenter is asked; here it ends the loop.
  cleanup_.presenter.modal_idle = [](HWND window) { return win::End_Modal_Loop(window, 5); };
  EXPECT_EQ(win::Run_Modal_Loop(outer), 5);
}

}  // namespace
