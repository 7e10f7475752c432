/*
 * Checks scroll bars whose parent moves them the way an application would: arrow presses,
 * auto-repeat on the fixture clock, page clicks, thumb drags and position limits. Follow_Requests
 * installs the parent handler that applies each request, and Requests reads the WM_VSCROLL and
 * WM_HSCROLL codes from the Recorder log, so tests check both where the bar ended and what it
 * asked for.
 */
#include <gtest/gtest.h>

#include "controls/commctrl.h"
#include "fixture.h"

using test::Recorder;

namespace {

class ScrollBarTest : public test::ControlTest {
 protected:
  // The parent answers each request the usual way: it moves the bar.
  void Follow_Requests() {
    // The bar arrives in lParam. Line steps move 1, a page 10, and SB_THUMBPOSITION jumps to the
    // high word; codes such as SB_THUMBTRACK and SB_ENDSCROLL leave the position alone.
    Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_VSCROLL && m != WM_HSCROLL) return std::nullopt;
      HWND bar = reinterpret_cast<HWND>(l);
      const int pos = static_cast<int>(SendMessage(bar, SBM_GETPOS, 0, 0));
      switch (LOWORD(w)) {
        case SB_LINEDOWN: SendMessage(bar, SBM_SETPOS, pos + 1, TRUE); break;
        case SB_LINEUP: SendMessage(bar, SBM_SETPOS, pos - 1, TRUE); break;
        case SB_PAGEDOWN: SendMessage(bar, SBM_SETPOS, pos + 10, TRUE); break;
        case SB_THUMBPOSITION: SendMessage(bar, SBM_SETPOS, HIWORD(w), TRUE); break;
        default: break;
      }
      return 0;
    });
  }
  std::vector<WORD> Requests() {
    std::vector<WORD> out;
    for (const auto& e : Recorder::Get().Log()) {
      if (e.hwnd == parent_ && (e.message == WM_VSCROLL || e.message == WM_HSCROLL)) out.push_back(LOWORD(e.wparam));
    }
    return out;
  }
};

TEST_F(ScrollBarTest, ArrowsRepeatWhileHeldOnTheClock) {
  HWND bar = Control(WC_SCROLLBAR, "", SBS_VERT, 3, 10, 10, 16, 200);
  SendMessage(bar, SBM_SETRANGE, 0, 100);
  Follow_Requests();
  // 8 pixels above the bottom is the down arrow; the press sends one SB_LINEDOWN at once.
  ui_.Press(Screen(bar, POINT{8, 200 - 8}));
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 1);
  ui_.Advance_Clock(399);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 1);
  // By 550 ms repeats have come at 400, 450, 500 and 550, so 1 + 4 = 5.
  ui_.Advance_Clock(1 + 50 * 3);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 5);
  ui_.Release(Screen(bar, POINT{8, 200 - 8}));
  ui_.Advance_Clock(500);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 5);
  const auto requests = Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back(), SB_ENDSCROLL);
  // The page area below the thumb.
  ui_.Click(Screen(bar, POINT{8, 150}));
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 15);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithThumbPosition) {
  HWND bar = Control(WC_SCROLLBAR, "", SBS_HORZ, 3, 10, 10, 216, 16);
  // Range 0 to 99 with a page of 10 allows positions 0 to 90.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  Follow_Requests();
  // Track: 216 - 2 * 16 = 184 pixels; the thumb is 184 * 10 / 100 = 18 wide, at 16.
  ui_.Drag(Screen(bar, POINT{16 + 9, 8}), Screen(bar, POINT{16 + 9 + 83, 8}));
  auto requests = Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0], SB_THUMBTRACK);
  EXPECT_EQ(requests[requests.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(requests.back(), SB_ENDSCROLL);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 45);  // 83 of 166 pixels of 90 positions
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(SendMessage(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&out)));
  EXPECT_EQ(out.nMax, 99);
  EXPECT_EQ(out.nPage, 10u);
  EXPECT_EQ(out.nPos, 45);
  // Positions beyond the last page are refused.
  SendMessage(bar, SBM_SETPOS, 500, FALSE);
  // Clamped to the last page start, 100 - 10 = 90.
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 90);
  // A null record changes nothing: the old position 90 comes back, and reading into null fails.
  EXPECT_EQ(SendMessage(bar, SBM_SETSCROLLINFO, FALSE, 0), 90);
  EXPECT_FALSE(SendMessage(bar, SBM_GETSCROLLINFO, 0, 0));
}

}  // namespace
