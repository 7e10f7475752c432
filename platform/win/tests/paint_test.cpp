#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "testing/recorder.h"

using test::Recorder;

namespace {

constexpr int kColourHighlight = COLOR_HIGHLIGHT;  // navy in the classic palette
constexpr int kColourWindow = COLOR_WINDOW;        // white
constexpr int kColourInfoBk = COLOR_INFOBK;        // tooltip yellow
constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF, kYellow = 0xFFFFE1;

class PaintTest : public ::testing::Test {
 protected:
  uint32_t Pixel(HWND top, int x, int y) { return win::Window_Surface(top)->Get_Pixel(x, y); }
  test::Cleanup cleanup_;
  const char* navy_ = test::Recording_Class("TestNavy", 0, test::System_Brush(kColourHighlight));
  const char* white_ = test::Recording_Class("TestWhite", 0, test::System_Brush(kColourWindow));
  const char* yellow_ = test::Recording_Class("TestYellow", 0, test::System_Brush(kColourInfoBk));
};

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndChildrenAreClippedToTheirParent) {
  HWND top = CreateWindowEx(0, navy_, "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND panel = CreateWindowEx(0, white_, "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
  // Sticks out of the panel on the right and the bottom.
  HWND inner = CreateWindowEx(0, yellow_, "", WS_CHILD | WS_VISIBLE, 30, 30, 40, 40, panel, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Only({WM_PAINT}),
            (std::vector<std::pair<HWND, UINT>>{{top, WM_PAINT}, {panel, WM_PAINT}, {inner, WM_PAINT}}));
  EXPECT_EQ(Pixel(top, 5, 5), kNavy);
  EXPECT_EQ(Pixel(top, 15, 15), kWhite);
  EXPECT_EQ(Pixel(top, 45, 45), kYellow);
  EXPECT_EQ(Pixel(top, 59, 59), kYellow);
  EXPECT_EQ(Pixel(top, 60, 45), kNavy);  // outside the panel: not painted by the inner window
  EXPECT_EQ(Pixel(top, 45, 60), kNavy);

  // A device context of the inner window draws inside its parent's client area only.
  HDC dc = GetDC(inner);
  RECT everything{-100, -100, 200, 200};
  FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(inner, dc);
  EXPECT_EQ(Pixel(top, 59, 59), 0u);
  EXPECT_EQ(Pixel(top, 45, 45), 0u);
  EXPECT_EQ(Pixel(top, 29, 29), kWhite);  // the panel, left of the inner window
  EXPECT_EQ(Pixel(top, 60, 60), kNavy);
  InvalidateRect(inner, nullptr, TRUE);
  win::Run_Until_Idle();

  // Repainting a part of the parent repaints the children it covers, after the parent.
  Recorder::Get().Clear();
  RECT part{0, 0, 20, 20};
  InvalidateRect(top, &part, TRUE);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Only({WM_PAINT}), (std::vector<std::pair<HWND, UINT>>{{top, WM_PAINT}, {panel, WM_PAINT}}));
  EXPECT_EQ(Pixel(top, 15, 15), kWhite);
}

TEST_F(PaintTest, BeginPaintGivesTheUpdateRectangleAndValidatesIt) {
  HWND top = CreateWindowEx(0, white_, "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  Recorder::Get().Clear();
  std::vector<RECT> painted;
  std::vector<BOOL> erase_left;
  Recorder::Get().Set_Handler([&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    EXPECT_NE(BeginPaint(hwnd, &ps), nullptr);
    painted.push_back(ps.rcPaint);
    erase_left.push_back(ps.fErase);
    EndPaint(hwnd, &ps);
    return 0;
  });
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(top, &a, FALSE);
  InvalidateRect(top, &b, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update, (RECT{10, 5, 40, 20}));
  win::Run_Until_Idle();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (RECT{10, 5, 40, 20}));
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(Recorder::Get().Of(WM_ERASEBKGND).size(), 0u);  // not asked for

  ValidateRect(top, nullptr);
  InvalidateRect(top, nullptr, TRUE);
  RECT left_half{0, 0, 50, 100};
  ValidateRect(top, &left_half);
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update, (RECT{50, 0, 100, 100}));
  UpdateWindow(top);  // paints now, without the queue
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_FALSE(erase_left[1]);  // the class brush erased it
  EXPECT_EQ(Recorder::Get().Of(WM_ERASEBKGND).size(), 1u);
}

TEST_F(PaintTest, FramedWindowsPaintTheirNonClientAreaFirst) {
  HWND top = CreateWindowEx(WS_EX_CLIENTEDGE, white_, "Title", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 120, 100,
                            nullptr, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  auto order = Recorder::Get().Only({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT});
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0].second, static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(order[1].second, static_cast<UINT>(WM_NCPAINT));
  EXPECT_EQ(order[2].second, static_cast<UINT>(WM_ERASEBKGND));
  int frame = GetSystemMetrics(SM_CYFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
  int edge = GetSystemMetrics(SM_CYEDGE);
  auto sys = [](int index) { return gdi::Pixel_From_Colorref(GetSysColor(index)); };
  EXPECT_EQ(Pixel(top, 20, frame + 2), sys(COLOR_ACTIVECAPTION));
  EXPECT_EQ(Pixel(top, 60, frame + caption - 1), sys(COLOR_3DFACE));                   // the line under it
  EXPECT_EQ(Pixel(top, 60, frame + caption), sys(COLOR_3DSHADOW));                     // the sunken client edge
  EXPECT_EQ(Pixel(top, 60, frame + caption + edge), kWhite);                           // the client area
  EXPECT_EQ(Pixel(top, 0, 50), gdi::Pixel_From_Colorref(GetSysColor(COLOR_3DLIGHT)));  // the raised frame

  // Deactivating repaints the caption in the inactive colour.
  HWND other = CreateWindowEx(0, white_, "", WS_VISIBLE, 300, 300, 10, 10, nullptr, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(Pixel(top, 20, frame + 2), sys(COLOR_INACTIVECAPTION));
}

TEST_F(PaintTest, LockedWindowsHoldTheirPaintingUntilUnlocked) {
  HWND top = CreateWindowEx(0, white_, "", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  Recorder::Get().Clear();
  ASSERT_TRUE(LockWindowUpdate(GetDesktopWindow()));
  EXPECT_FALSE(LockWindowUpdate(top));  // one lock at a time
  InvalidateRect(top, nullptr, TRUE);
  win::Run_Until_Idle();
  EXPECT_TRUE(Recorder::Get().Of(WM_PAINT).empty());

  // Drag frames are drawn on the desktop through a context that ignores the lock.
  // The screen is frozen and what is drawn on the desktop shows over the windows.
  HDC dc = GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
  ASSERT_NE(dc, nullptr);
  RECT frame{20, 20, 80, 80};
  FillRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 1);
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), dc), 0);  // not twice
  EXPECT_EQ(win::Screen_Pixel(POINT{30, 30}), RGB(0, 0, 0));
  EXPECT_EQ(win::Screen_Pixel(POINT{10, 10}), RGB(255, 255, 255));
  EXPECT_EQ(win::Capture_Screen().Get_Pixel(79, 79), 0u);

  ASSERT_TRUE(LockWindowUpdate(nullptr));
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Of(WM_PAINT).size(), 1u);
  EXPECT_EQ(win::Screen_Pixel(POINT{30, 30}), RGB(255, 255, 255));
  EXPECT_EQ(win::Screen_Pixel(POINT{70, 70}), GetSysColor(COLOR_BACKGROUND));
}

TEST_F(PaintTest, HiddenAndResizedWindows) {
  HWND top = CreateWindowEx(0, navy_, "", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, white_, "", WS_CHILD, 0, 0, 20, 20, top, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(top, 5, 5), kNavy);  // hidden windows do not paint
  EXPECT_TRUE(Recorder::Get().Of(WM_PAINT).size() == 1u);
  ShowWindow(child, SW_SHOW);
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(top, 5, 5), kWhite);
  ShowWindow(child, SW_HIDE);  // what it covered is painted by its parent again
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(top, 5, 5), kNavy);
  SetWindowPos(top, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
  win::Run_Until_Idle();
  EXPECT_EQ(win::Window_Surface(top)->width, 80);
  EXPECT_EQ(Pixel(top, 79, 59), kNavy);
  EXPECT_EQ(win::Window_Surface(child), nullptr);  // only top-level windows have surfaces
}

}  // namespace

namespace {

TEST_F(PaintTest, OverlappingSiblingsStayInZOrderWhenTheLowerOneRepaints) {
  HWND top = CreateWindowEx(0, navy_, "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND lower = CreateWindowEx(0, white_, "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
  HWND upper = CreateWindowEx(0, yellow_, "", WS_CHILD | WS_VISIBLE, 30, 30, 50, 50, top, nullptr, nullptr, nullptr);
  SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(top, 40, 40), kYellow);
  Recorder::Get().Clear();
  InvalidateRect(lower, nullptr, TRUE);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Only({WM_PAINT}),
            (std::vector<std::pair<HWND, UINT>>{{lower, WM_PAINT}, {upper, WM_PAINT}}));
  EXPECT_EQ(Pixel(top, 40, 40), kYellow);
  EXPECT_EQ(Pixel(top, 20, 20), kWhite);

  // A grandchild repainting under its parent's upper sibling: that sibling repaints after it.
  HWND inner = CreateWindowEx(0, white_, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, lower, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  Recorder::Get().Clear();
  InvalidateRect(inner, nullptr, TRUE);
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Only({WM_PAINT}),
            (std::vector<std::pair<HWND, UINT>>{{inner, WM_PAINT}, {upper, WM_PAINT}}));
  EXPECT_EQ(Pixel(top, 40, 40), kYellow);

  // Many siblings stacked on one another each repaint once.
  std::vector<HWND> stack;
  for (int i = 0; i < 40; ++i) {
    stack.push_back(
        CreateWindowEx(0, white_, "", WS_CHILD | WS_VISIBLE, 0, 70, 20, 20, top, nullptr, nullptr, nullptr));
  }
  win::Run_Until_Idle();
  Recorder::Get().Clear();
  InvalidateRect(stack.back(), nullptr, TRUE);  // the lowest
  win::Run_Until_Idle();
  EXPECT_EQ(Recorder::Get().Of(WM_PAINT).size(), 40u);

  // Moving the upper one away uncovers the lower one, which paints again.
  SetWindowPos(upper, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  win::Run_Until_Idle();
  EXPECT_EQ(Pixel(top, 40, 40), kWhite);
  EXPECT_EQ(Pixel(top, 65, 65), kYellow);
}

TEST_F(PaintTest, InvalidatingDuringPaintAsksForAnotherPaintButNotValidatingDoesNotLoop) {
  HWND top = CreateWindowEx(0, white_, "", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  win::Run_Until_Idle();
  int frames = 0;
  Recorder::Get().Set_Handler([&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_PAINT) return std::nullopt;
    ++frames;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (frames < 3) InvalidateRect(hwnd, nullptr, FALSE);  // an animation asking for more
    return 0;
  });
  InvalidateRect(top, nullptr, FALSE);
  win::Run_Until_Idle();
  EXPECT_EQ(frames, 3);
  // A procedure that never calls BeginPaint is asked once.
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_PAINT) ++frames;
    return m == WM_PAINT ? std::optional<LRESULT>(0) : std::nullopt;
  });
  InvalidateRect(top, nullptr, FALSE);
  win::Run_Until_Idle();
  EXPECT_EQ(frames, 4);
}

}  // namespace
