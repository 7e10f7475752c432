/*
 * Tests the caret, mouse-leave tracking, wheel routing and maximize sizing, using a fixture that
 * makes 100×60 popups of a recording window class and reads pixels back from a window's surface.
 * Each test injects input or moves the fake clock, then runs the message loop until idle before it
 * checks the recorder's log or the drawn pixels, so every check sees the state after all queued
 * messages were handled.
 */
#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "testing/recorder.h"
#include "win/caret.h"
#include "win/mouse.h"

using test::Recorder;

namespace {

class CaretMouseTest : public ::testing::Test {
 protected:
  test::Cleanup cleanup_;
  const char* cls_ = test::Recording_Class("CaretRecorder", 0, test::System_Brush(COLOR_WINDOW));
  HWND Popup(int x, int y) {
    return CreateWindowEx(0, cls_, "", WS_POPUP | WS_VISIBLE, x, y, 100, 60, nullptr, nullptr, nullptr, nullptr);
  }
  // Converts the surface pixel at client point (x, y) to a COLORREF so it can be compared with
  // GetSysColor values.
  static COLORREF Pixel(HWND top, int x, int y) {
    return gdi::Colorref_From_Pixel(win::Window_Surface(top)->Get_Pixel(x, y));
  }
  // Moves the fake clock forward and then drains the queue, so the caret blink driven this way has
  // been handled before the next check.
  static void Advance(DWORD ms) {
    win::Advance_Clock(ms);
    win::Run_Until_Idle();
  }
};

TEST_F(CaretMouseTest, TheCaretBlinksHidesAndSurvivesPainting) {
  HWND hwnd = Popup(0, 0);
  win::Run_Until_Idle();
  // ink is paper with every RGB bit inverted, which is what a caret that inverts the background
  // shows; e.g. white 0xFFFFFF gives 0x000000.
  COLORREF paper = GetSysColor(COLOR_WINDOW), ink = paper ^ 0xFFFFFF;
  ASSERT_TRUE(CreateCaret(hwnd, nullptr, 2, 10));
  SetCaretPos(5, 5);
  EXPECT_EQ(Pixel(hwnd, 6, 14), paper);  // hidden until shown
  ShowCaret(hwnd);
  // The caret is 2 pixels wide from x=5, so x=6 is inside it and x=7 is just past it; y=14 is the
  // last of its 10 rows starting at y=5.
  EXPECT_EQ(Pixel(hwnd, 6, 14), ink);
  EXPECT_EQ(Pixel(hwnd, 7, 14), paper);
  // One blink period turns it off and a second turns it back on.
  Advance(GetCaretBlinkTime());
  EXPECT_EQ(Pixel(hwnd, 6, 14), paper);
  Advance(GetCaretBlinkTime());
  EXPECT_EQ(Pixel(hwnd, 6, 14), ink);

  InvalidateRect(hwnd, nullptr, TRUE);  // the background is painted anew under it
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(hwnd, 6, 14), ink);

  SetCaretPos(20, 5);  // moves, shown at once
  EXPECT_EQ(Pixel(hwnd, 6, 14), paper);
  EXPECT_EQ(Pixel(hwnd, 21, 14), ink);
  HideCaret(hwnd);
  HideCaret(hwnd);
  ShowCaret(hwnd);  // still hidden once
  // Hides are counted: two HideCaret calls need two ShowCaret calls, so the caret stays off
  // through any number of blink periods until the second show.
  Advance(GetCaretBlinkTime() * 3);
  EXPECT_EQ(Pixel(hwnd, 21, 14), paper);
  ShowCaret(hwnd);
  EXPECT_EQ(Pixel(hwnd, 21, 14), ink);
  POINT pos;
  ASSERT_TRUE(GetCaretPos(&pos));
  EXPECT_EQ(pos, (POINT{20, 5}));
  // Destroying erases the visible caret, and afterwards ShowCaret fails because no caret is left.
  EXPECT_TRUE(DestroyCaret());
  EXPECT_EQ(Pixel(hwnd, 21, 14), paper);
  EXPECT_FALSE(ShowCaret(hwnd));
}

TEST_F(CaretMouseTest, LeavingTheClientAreaIsToldOnceWhenTracked) {
  HWND a = Popup(0, 0), b = Popup(200, 0);
  win::Inject_Mouse_Move(POINT{10, 10});
  win::Run_Until_Idle();
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, a, 0};
  ASSERT_TRUE(TrackMouseEvent(&track));
  // Moves within a, into b at x=210, back into a and into b again; only the first exit is
  // reported, because tracking ends once WM_MOUSELEAVE is sent and is not renewed here.
  for (POINT p : {POINT{20, 20}, POINT{210, 10}, POINT{20, 20}, POINT{220, 10}}) {
    win::Inject_Mouse_Move(p);
    win::Run_Until_Idle();
  }
  EXPECT_EQ(Recorder::Get().Only({WM_MOUSELEAVE}), (std::vector<std::pair<HWND, UINT>>{{a, WM_MOUSELEAVE}}));

  // Asked while the mouse is elsewhere, it is told at once.
  Recorder::Get().Clear();
  ASSERT_TRUE(TrackMouseEvent(&track));
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Only({WM_MOUSELEAVE}), (std::vector<std::pair<HWND, UINT>>{{a, WM_MOUSELEAVE}}));
  TRACKMOUSEEVENT hover{sizeof hover, TME_HOVER, b, 0};
  EXPECT_FALSE(TrackMouseEvent(&hover));
}

TEST_F(CaretMouseTest, TheWheelGoesToTheFocusAndUpToItsParent) {
  HWND top = Popup(0, 0);
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  SetFocus(child);
  Recorder::Get().Clear();
  // (50,30) is outside the 20×20 child, so delivery follows the focus, not the cursor; the second
  // record shows the message was passed up to the parent.
  win::Inject_Mouse_Wheel(-WHEEL_DELTA, POINT{50, 30});
  win::Run_Until_Idle();
  auto wheels = Recorder::Get().Of(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0].hwnd, child);
  EXPECT_EQ(wheels[1].hwnd, top);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wparam), -WHEEL_DELTA);
  // With top at the origin, screen and client coordinates are the same, so this check does not
  // tell them apart.
  EXPECT_EQ(wheels[0].lparam, MAKELPARAM(50, 30));
}

TEST_F(CaretMouseTest, MaximizingAsksForTheMinMaxInfo) {
  // Answers WM_GETMINMAXINFO for every window: checks that the default maximized width is the
  // screen width, then replaces the size and position.
  Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_GETMINMAXINFO) return std::nullopt;
    auto* info = reinterpret_cast<MINMAXINFO*>(l);
    EXPECT_EQ(info->ptMaxSize.x, GetSystemMetrics(SM_CXSCREEN));
    info->ptMaxSize = POINT{500, 400};
    info->ptMaxPosition = POINT{10, 20};
    return 0;
  });
  HWND top = CreateWindowEx(0, cls_, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 100, 60, nullptr, nullptr, nullptr,
                            nullptr);
  ShowWindow(top, SW_SHOWMAXIMIZED);
  RECT r;
  GetWindowRect(top, &r);
  // Position (10,20) plus size 500×400 gives right 510 and bottom 420.
  EXPECT_EQ(r, (RECT{10, 20, 510, 420}));
  ShowWindow(top, SW_RESTORE);
  GetWindowRect(top, &r);
  // Restoring returns to the creation rectangle: (30,30) with 100×60 gives (30,30,130,90).
  EXPECT_EQ(r, (RECT{30, 30, 130, 90}));
}

}  // namespace
