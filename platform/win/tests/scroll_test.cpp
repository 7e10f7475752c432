#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "testing/recorder.h"
#include "win/scroll.h"

using test::Recorder;

namespace {

// A 200 x 120 client area with both bars: the vertical bar is 16 wide at x 200..216 of the
// window, 120 high, with 16-pixel arrows.
class ScrollTest : public ::testing::Test {
 protected:
  test::Cleanup cleanup_;
  const char* cls_ = test::Recording_Class("ScrollRecorder", 0, test::System_Brush(COLOR_WINDOW));
  HWND hwnd_ = CreateWindowEx(0, cls_, "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 50, 40, 216, 136, nullptr,
                              nullptr, nullptr, nullptr);

  // A screen point on the vertical bar, `along` pixels from its top.
  POINT On_Bar(int along) { return POINT{50 + 208, 40 + along}; }
  void Press(POINT p) {
    win::Inject_Mouse_Move(p);
    win::Inject_Mouse_Button(win::Mouse_Button::kLeft, true, p);
    win::Run_Until_Idle();
  }
  void Move(POINT p) {
    win::Inject_Mouse_Move(p);
    win::Run_Until_Idle();
  }
  void Release(POINT p) {
    win::Inject_Mouse_Button(win::Mouse_Button::kLeft, false, p);
    win::Run_Until_Idle();
  }
  // The (code, position) pairs of the WM_VSCROLL messages so far.
  std::vector<std::pair<int, int>> Scrolls() {
    std::vector<std::pair<int, int>> out;
    for (auto& e : Recorder::Get().Of(WM_VSCROLL)) out.emplace_back(LOWORD(e.wparam), HIWORD(e.wparam));
    return out;
  }
};

TEST_F(ScrollTest, InfoIsKeptWithinTheRangeLessThePage) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 20, 95, 0};
  EXPECT_EQ(SetScrollInfo(hwnd_, SB_VERT, &info, TRUE), 80);  // the last page starts at 80
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(hwnd_, SB_VERT, &got));
  EXPECT_EQ((std::vector<int>{got.nMin, got.nMax, static_cast<int>(got.nPage), got.nPos, got.nTrackPos}),
            (std::vector<int>{0, 99, 20, 80, 80}));
  EXPECT_EQ(SetScrollPos(hwnd_, SB_VERT, -5, TRUE), 80);
  EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 0);
  EXPECT_TRUE(SetScrollRange(hwnd_, SB_HORZ, 10, 5, FALSE));  // an upside-down range is empty
  int min = -1, max = -1;
  EXPECT_TRUE(GetScrollRange(hwnd_, SB_HORZ, &min, &max));
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 10);
  EXPECT_FALSE(GetScrollInfo(hwnd_, SB_CTL, &got));

  ShowScrollBar(hwnd_, SB_HORZ, FALSE);
  RECT client;
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client, (RECT{0, 0, 200, 136}));
}

TEST_F(ScrollTest, ArrowsAndTrackStepAndRepeatWhileHeld) {
  SetScrollRange(hwnd_, SB_VERT, 0, 50, TRUE);
  win::Run_Until_Idle();
  Recorder::Get().Clear();
  Press(On_Bar(5));  // the up arrow
  EXPECT_EQ(GetCapture(), hwnd_);
  win::Advance_Clock(399);
  win::Run_Until_Idle();
  EXPECT_EQ(Scrolls().size(), 1u);
  for (DWORD step : {1, 50, 50}) {  // the first repeat after 400 ms, then every 50 ms
    win::Advance_Clock(step);
    win::Run_Until_Idle();
  }
  EXPECT_EQ(Scrolls().size(), 4u);
  Move(On_Bar(60));  // off the arrow: no repeats
  win::Advance_Clock(200);
  win::Run_Until_Idle();
  EXPECT_EQ(Scrolls().size(), 4u);
  Release(On_Bar(60));
  EXPECT_EQ(GetCapture(), nullptr);
  using S = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Scrolls(), (S{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));

  Recorder::Get().Clear();
  Press(On_Bar(119));  // the down arrow
  Release(On_Bar(119));
  Press(On_Bar(100));  // the track below the thumb (at the top)
  Release(On_Bar(100));
  EXPECT_EQ(Scrolls(), (S{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}, {SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  // The window procedure saw none of the captured mouse messages.
  EXPECT_TRUE(Recorder::Get().Of(WM_LBUTTONUP).empty());
}

TEST_F(ScrollTest, DraggingTheThumbTracksAndEndsWithItsPosition) {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 99, 25, 0, 0};
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  win::Run_Until_Idle();
  // Track 88 pixels (120 less two arrows), thumb 22 (a quarter), room 66 for positions 0..75.
  Recorder::Get().Clear();
  Press(On_Bar(16 + 5));
  Move(On_Bar(16 + 5 + 33));  // half the room
  SCROLLINFO track{sizeof track, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd_, SB_VERT, &track);
  EXPECT_EQ(track.nTrackPos, 38);
  EXPECT_EQ(track.nPos, 0);  // the window moves it itself
  Move(On_Bar(300));         // far below: the end
  Release(On_Bar(300));
  using S = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Scrolls(), (S{{SB_THUMBTRACK, 0}, {SB_THUMBTRACK, 38}, {SB_THUMBTRACK, 75}, {SB_THUMBPOSITION, 75},
                          {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollTest, BarsAreDrawnWithArrowsAndThumb) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 99, 25, 0, 0};
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
  win::Run_Until_Idle();
  gdi::Surface* surface = win::Window_Surface(hwnd_);
  ASSERT_NE(surface, nullptr);
  auto pixel = [&](int x, int y) { return gdi::Colorref_From_Pixel(surface->Get_Pixel(x, y)); };
  EXPECT_EQ(pixel(208, 8), GetSysColor(COLOR_BTNTEXT));      // the up arrow's point
  EXPECT_EQ(pixel(208, 26), GetSysColor(COLOR_3DFACE));      // the thumb, at the top of the track
  EXPECT_EQ(pixel(208, 80), GetSysColor(COLOR_SCROLLBAR));   // the track under it
  EXPECT_EQ(pixel(208, 128), GetSysColor(COLOR_3DFACE));     // the corner
}

TEST_F(ScrollTest, ScrollWindowMovesPixelsAndChildrenAndInvalidatesWhatItUncovers) {
  HWND child = CreateWindowEx(0, cls_, "", WS_CHILD | WS_VISIBLE, 10, 50, 20, 20, hwnd_, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  HDC dc = GetDC(hwnd_);
  RECT mark{0, 40, 200, 41};
  FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
  ReleaseDC(hwnd_, dc);
  RECT uncovered;
  EXPECT_EQ(ScrollWindowEx(hwnd_, 0, -30, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE | SW_SCROLLCHILDREN),
            SIMPLEREGION);
  EXPECT_EQ(uncovered, (RECT{0, 90, 200, 120}));
  RECT update;
  EXPECT_TRUE(GetUpdateRect(hwnd_, &update, FALSE));
  EXPECT_EQ(update, (RECT{0, 90, 200, 120}));
  gdi::Surface* surface = win::Window_Surface(hwnd_);
  EXPECT_EQ(gdi::Colorref_From_Pixel(surface->Get_Pixel(100, 10)), GetSysColor(COLOR_HIGHLIGHT));
  RECT child_rect;
  GetWindowRect(child, &child_rect);
  EXPECT_EQ(child_rect.top, 40 + 20);
}

}  // namespace
