/*
 * Tests input routing on one frameless top-level window at (100,100), 200×200, whose upper half is
 * split into a left and a right 100×100 child. Each test injects mouse or key input with the win::
 * helpers, runs the loop until idle, and reads back what the recording class logged, checking
 * order of delivery, target window and parameters. The injectors take screen coordinates; the
 * recorded mouse lParams are client coordinates of the target.
 */
#include <gtest/gtest.h>

#include "testing/recorder.h"

using test::Recorder;

namespace {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A top-level window at (100,100), client at the same place (no frame), with two children.
    top_ = CreateWindowEx(0, cls_, "", WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // left_ covers screen (100,100)-(200,200) and right_ covers (200,100)-(300,200); the lower
    // half, y 200 to 300, belongs to top_ alone.
    left_ = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top_, nullptr, nullptr, nullptr);
    right_ = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, top_, nullptr, nullptr, nullptr);
    // Handles the creation and activation messages before the recorder is cleared.
    win::Run_Until_Idle();
    Recorder::Get().Clear();
  }
  // Press and release at the same screen point, then drain the queue, so both button messages have
  // been delivered.
  void Click(POINT p) {
    win::Inject_Mouse_Button(win::Mouse_Button::kLeft, true, p);
    win::Inject_Mouse_Button(win::Mouse_Button::kLeft, false, p);
    win::Run_Until_Idle();
  }
  test::Cleanup cleanup_;
  const char* cls_ = test::Recording_Class();
  HWND top_, left_, right_;
};

TEST_F(InputTest, FocusMovesWithKillAndSetFocusMessages) {
  EXPECT_EQ(GetActiveWindow(), top_);
  EXPECT_EQ(GetFocus(), top_);  // the activated window took the focus
  Recorder::Get().Clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(left_), top_);
  EXPECT_EQ(SetFocus(right_), left_);
  auto log = Recorder::Get().Only({WM_SETFOCUS, WM_KILLFOCUS});
  using P = std::pair<HWND, UINT>;
  // The old focus hears that it lost the focus before the new one hears that it gained it.
  EXPECT_EQ(log,
            (std::vector<P>{{top_, WM_KILLFOCUS}, {left_, WM_SETFOCUS}, {left_, WM_KILLFOCUS}, {right_, WM_SETFOCUS}}));
  auto kill = Recorder::Get().Of(WM_KILLFOCUS);
  // WM_KILLFOCUS carries the window getting the focus, and WM_SETFOCUS carries the one that lost
  // it.
  EXPECT_EQ(kill[1].wparam, reinterpret_cast<WPARAM>(right_));
  auto set = Recorder::Get().Of(WM_SETFOCUS);
  EXPECT_EQ(set[1].wparam, reinterpret_cast<WPARAM>(left_));
  // Destroying the focus window hands the focus to its parent.
  DestroyWindow(right_);
  EXPECT_EQ(GetFocus(), top_);
}

TEST_F(InputTest, ClicksGoToTheDeepestVisibleEnabledChild) {
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), left_);
  EXPECT_EQ(WindowFromPoint(POINT{250, 150}), right_);
  // (150,250) is below both children, in top_'s lower half.
  EXPECT_EQ(WindowFromPoint(POINT{150, 250}), top_);
  // (50,50) is outside every window created here.
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), nullptr);
  EnableWindow(right_, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{250, 150}), top_);
  ShowWindow(left_, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), top_);
  EXPECT_EQ(ChildWindowFromPoint(top_, POINT{50, 50}), left_);  // hidden children count here
  EXPECT_EQ(ChildWindowFromPointEx(top_, POINT{50, 50}, CWP_SKIPINVISIBLE), top_);
  ShowWindow(left_, SW_SHOW);
  EnableWindow(right_, TRUE);

  Click(POINT{260, 170});
  auto downs = Recorder::Get().Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, right_);
  // Screen (260,170) minus right_'s origin (200,100) gives client (60,70).
  EXPECT_EQ(downs[0].lparam, MAKELPARAM(60, 70));  // client coordinates
  EXPECT_EQ(downs[0].wparam, MK_LBUTTON);
  auto ups = Recorder::Get().Of(WM_LBUTTONUP);
  ASSERT_EQ(ups.size(), 1u);
  // No button is down on the release, so wParam is 0.
  EXPECT_EQ(ups[0].wparam, 0u);
  // The cursor is set before the press is delivered.
  auto cursor = Recorder::Get().Of(WM_SETCURSOR);
  ASSERT_FALSE(cursor.empty());
  // lParam carries the hit-test code and the mouse message that caused it.
  EXPECT_EQ(cursor[0].lparam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
}

TEST_F(InputTest, CaptureGetsTheMouseOutsideAndHearsWhenItLosesIt) {
  // The press captures to the window it hit and the release lets go, as a drag would.
  Recorder::Get().Set_Handler([&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) SetCapture(hwnd);
    if (m == WM_LBUTTONUP) ReleaseCapture();
    return std::nullopt;
  });
  win::Inject_Mouse_Button(win::Mouse_Button::kLeft, true, POINT{150, 150});
  win::Run_Until_Idle();
  EXPECT_EQ(GetCapture(), left_);
  win::Inject_Mouse_Move(POINT{20, 30});  // far outside every window
  win::Inject_Mouse_Button(win::Mouse_Button::kLeft, false, POINT{20, 30});
  win::Run_Until_Idle();
  auto moves = Recorder::Get().Of(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].hwnd, left_);
  // Client coordinates relative to left_'s origin (100,100): (20,30) becomes (-80,-70), and the
  // move still goes to the capture window.
  EXPECT_EQ(GET_X_LPARAM(moves[0].lparam), -80);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lparam), -70);
  EXPECT_EQ(GetCapture(), nullptr);
  auto changed = Recorder::Get().Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].hwnd, left_);
  // lParam 0 means the capture ended by release, with no new owner.
  EXPECT_EQ(changed[0].lparam, 0);

  SetCapture(left_);
  SetCapture(right_);
  changed = Recorder::Get().Of(WM_CAPTURECHANGED);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[1].hwnd, left_);
  // Moving the capture tells the old owner and passes the new owner in lParam.
  EXPECT_EQ(changed[1].lparam, reinterpret_cast<LPARAM>(right_));
  DestroyWindow(right_);  // a destroyed window gives up the capture
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskAndOnlyInTime) {
  const char* dbl = test::Recording_Class("TestDoubleClicks", CS_DBLCLKS);
  // target covers screen (100,200)-(200,300), the lower-left quarter of top_.
  HWND target = CreateWindowEx(0, dbl, "", WS_CHILD | WS_VISIBLE, 0, 100, 100, 100, top_, nullptr, nullptr, nullptr);
  Click(POINT{120, 220});
  // One pixel away and with no clock advance, the second press counts as a double-click.
  Click(POINT{121, 221});
  EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONDBLCLK).size(), 1u);
  EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONDBLCLK)[0].hwnd, target);
  Click(POINT{120, 220});
  // One millisecond past the double-click time, the next press is a single click again.
  win::Advance_Clock(GetDoubleClickTime() + 1);
  Click(POINT{120, 220});
  EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONDBLCLK).size(), 1u);
  Click(POINT{150, 150});  // a class without CS_DBLCLKS gets two presses
  Click(POINT{150, 150});
  EXPECT_EQ(Recorder::Get().Of(WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(InputTest, KeysReachTheFocusWithVirtualKeysAndCharacters) {
  SetFocus(left_);
  Recorder::Get().Clear();
  win::Inject_Key(VK_SHIFT, true);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not until the key's message is read
  win::Inject_Key('Q', true);
  win::Inject_Key('Q', false);
  win::Inject_Key(VK_SHIFT, false);
  win::Inject_Key('1', true);
  win::Run_Until_Idle();
  // Shift's down and up were both read from the queue, so GetKeyState now reports it released.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  auto log = Recorder::Get().Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR});
  // Seven messages: Shift down, Q down, char Q, Q up, Shift up, 1 down, char 1.
  ASSERT_EQ(log.size(), 7u);
  for (auto& [hwnd, m] : log) EXPECT_EQ(hwnd, left_);
  auto chars = Recorder::Get().Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wparam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(chars[1].wparam, static_cast<WPARAM>('1'));
  auto ups = Recorder::Get().Of(WM_KEYUP);
  // Bit 31 of a key message's lParam is the transition state, which is set on release.
  EXPECT_NE(static_cast<uint32_t>(ups[0].lparam) & (1u << 31), 0u);  // released
  win::Inject_Key('1', false);

  win::Inject_Key(VK_CONTROL, true);
  win::Run_Until_Idle();
  // Ctrl with a letter gives its position in the alphabet, so C gives 3.
  EXPECT_EQ(win::Char_For_Key('C'), 3);
  win::Inject_Key(VK_CONTROL, false);
  win::Run_Until_Idle();
  int vk;
  bool shift;
  ASSERT_TRUE(win::Key_For_Char('?', &vk, &shift));
  EXPECT_EQ(vk, VK_OEM_2);
  EXPECT_TRUE(shift);
}

TEST_F(InputTest, ClickingAnInactiveWindowActivatesItAndSetsTheCursor) {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Recorder::Proc;
  wc.lpszClassName = "TestCursorClass";
  wc.hCursor = LoadCursor(nullptr, IDC_HAND);
  RegisterClass(&wc);
  HWND other =
      CreateWindowEx(0, "TestCursorClass", "", WS_VISIBLE, 400, 100, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // A new visible top-level window is activated when it is created.
  EXPECT_EQ(GetActiveWindow(), other);
  SetActiveWindow(top_);
  Recorder::Get().Clear();
  Click(POINT{450, 150});
  EXPECT_EQ(GetActiveWindow(), other);
  auto activate = Recorder::Get().Of(WM_ACTIVATE);
  ASSERT_EQ(activate.size(), 2u);
  EXPECT_EQ(activate[0].hwnd, top_);
  EXPECT_EQ(LOWORD(activate[0].wparam), WA_INACTIVE);
  EXPECT_EQ(activate[1].hwnd, other);
  EXPECT_EQ(LOWORD(activate[1].wparam), WA_CLICKACTIVE);
  // The hand cursor registered with other's class was set when the click arrived.
  EXPECT_EQ(win::Cursor_Id(GetCursor()), 32649);
  EXPECT_EQ(win::Top_Level_Windows().front(), other);  // brought to the top
  win::Inject_Mouse_Move(POINT{150, 150});
  EXPECT_EQ(win::Cursor_Id(GetCursor()), 32649);  // a class without a cursor leaves the current one
}

}  // namespace
