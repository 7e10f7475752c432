/*
 * Checks static controls by reading their drawn pixels: text alignment, wrapping, ampersand
 * prefixes, colours chosen by the parent, click pass-through and notification, etched lines, and
 * bitmap, icon and owner-drawn statics. Ink_Columns gives the first and last columns whose colour
 * differs from the given background, and Pixel reads single colours, so layout is judged by inked
 * spans rather than exact glyph images.
 */
#include <gtest/gtest.h>

#include "controls/commctrl.h"
#include "fixture.h"

using test::Recorder;

namespace {

class StaticTest : public test::ControlTest {
 protected:
  // Statics default to 200 by 20 at (10, 10); tests pass y so they do not overlap.
  HWND Static(const char* text, DWORD style, int id, int x = 10, int y = 10, int w = 200, int h = 20) {
    return Control(WC_STATIC, text, style, id, x, y, w, h);
  }
};

TEST_F(StaticTest, TextIsPlacedByItsAlignment) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HWND left = Static("Name:", SS_LEFT, 1, 10, 10);
  HWND centre = Static("Name:", SS_CENTER, 2, 10, 40);
  HWND right = Static("Name:", SS_RIGHT, 3, 10, 70);
  // Same text, so all three spans are equally wide; left starts within 3 pixels, centre's middle
  // is within 3 of 100 (half of 200) and right ends past 195.
  auto [l0, l1] = Ink_Columns(left, face);
  auto [c0, c1] = Ink_Columns(centre, face);
  auto [r0, r1] = Ink_Columns(right, face);
  ASSERT_GE(l0, 0);
  EXPECT_LT(l0, 3);
  EXPECT_EQ(l1 - l0, c1 - c0);
  EXPECT_NEAR((c0 + c1) / 2, 100, 3);
  EXPECT_GT(r1, 195);
  EXPECT_EQ(r1 - r0, l1 - l0);
}

TEST_F(StaticTest, WordWrapAndPrefixes) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Two lines when the text does not fit; "&&" is one ampersand unless SS_NOPREFIX.
  HWND wrapped = Static("several words that cannot fit on one line", SS_LEFT, 1, 10, 10, 90, 40);
  bool second_line_inked = false;
  for (int x = 0; x < 90 && !second_line_inked; ++x)
    for (int y = 20; y < 34; ++y) second_line_inked |= Pixel(wrapped, x, y) != face;
  EXPECT_TRUE(second_line_inked);

  HWND prefixed = Static("A&&B", SS_LEFT, 2, 10, 60);
  HWND plain = Static("A&&B", SS_LEFT | SS_NOPREFIX, 3, 10, 90);
  auto [p0, p1] = Ink_Columns(prefixed, face);
  auto [n0, n1] = Ink_Columns(plain, face);
  // With prefixes "A&&B" draws one ampersand, with SS_NOPREFIX both, so the plain span is wider.
  EXPECT_GT(n1 - n0, p1 - p0);
}

TEST_F(StaticTest, TheParentColoursItThroughCtlColorStatic) {
  HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
  // Set before the static exists so its first paint already uses the parent's brush and text
  // colour; wParam is the static's DC.
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_CTLCOLORSTATIC) return std::nullopt;
    SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 0));
    return reinterpret_cast<LRESULT>(navy);
  });
  HWND s = Static("IIII", SS_LEFT, 1);
  // x = 150 lies past "IIII", so only the brush shows there.
  EXPECT_EQ(Pixel(s, 150, 10), RGB(0, 0, 128));
  bool yellow = false;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 20; ++y) {
      const COLORREF c = Pixel(s, x, y);  // text is smoothed: the strongest ink is near yellow
      yellow |= GetRValue(c) > 160 && GetGValue(c) > 160 && GetBValue(c) < 100;
    }
  EXPECT_TRUE(yellow);
  // lParam of the last request names the static; the brush is deleted only after the static is
  // gone.
  auto colours = Recorder::Get().Of(WM_CTLCOLORSTATIC);
  ASSERT_FALSE(colours.empty());
  EXPECT_EQ(colours.back().lparam, reinterpret_cast<LPARAM>(s));
  DestroyWindow(s);
  DeleteObject(navy);
}

TEST_F(StaticTest, OnlyNotifyingStaticsTakeClicks) {
  HWND quiet = Static("quiet", SS_LEFT, 1, 10, 10);
  HWND notify = Static("notify", SS_LEFT | SS_NOTIFY, 2, 10, 40);
  // Without SS_NOTIFY the click reaches the parent, not the static.
  ui_.Click(Center(quiet));
  // The click went through to the parent.
  auto downs = Recorder::Get().Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, parent_);
  ui_.Click(Center(notify));
  // With SS_NOTIFY one STN_CLICKED arrives, with id 2 in the low word.
  auto clicked = Commands(STN_CLICKED);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(LOWORD(clicked[0].wparam), 2);
}

TEST_F(StaticTest, EtchedLinesBitmapsAndOwnerDrawnStatics) {
  HWND line = Static("", SS_ETCHEDHORZ, 1, 10, 10, 100, 2);
  // On a 2-pixel etched line the top row is shadow and the bottom highlight.
  EXPECT_EQ(Pixel(line, 50, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(line, 50, 1), GetSysColor(COLOR_BTNHIGHLIGHT));

  // A bitmap static takes its bitmap's size and shows it.
  std::vector<uint32_t> red(6 * 4, 0x00FF0000);
  HBITMAP bitmap = CreateBitmap(6, 4, 1, 32, red.data());
  HWND picture = Static("", SS_BITMAP, 2, 10, 30, 50, 50);
  // STM_SETIMAGE returns the previous bitmap, none here; the client shrinks from 50 by 50 to 6 by
  // 4.
  EXPECT_EQ(SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
  ui_.Run_Until_Idle();
  RECT r;
  GetClientRect(picture, &r);
  EXPECT_EQ(r, (RECT{0, 0, 6, 4}));
  EXPECT_EQ(Pixel(picture, 5, 3), RGB(255, 0, 0));
  EXPECT_EQ(SendMessage(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));

  std::vector<DRAWITEMSTRUCT> drawn;
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return std::nullopt;
  });
  // Asked to draw at creation, so the handler is set first; rcItem is the whole 40 by 30 client
  // area.
  HWND area = Static("", SS_OWNERDRAW, 3, 10, 60, 40, 30);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, ODT_STATIC);
  EXPECT_EQ(drawn.back().hwndItem, area);
  EXPECT_EQ(drawn.back().rcItem, (RECT{0, 0, 40, 30}));
  DestroyWindow(picture);
  DeleteObject(bitmap);

  // An icon static takes the icon's size too.
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_TRUE(icon);
  HWND symbol = Static("", SS_ICON, 4, 100, 60, 10, 10);
  SendMessage(symbol, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  ui_.Run_Until_Idle();
  SIZE size{};
  ASSERT_TRUE(win::Icon_Size(icon, &size));
  GetClientRect(symbol, &r);
  EXPECT_EQ(r, (RECT{0, 0, size.cx, size.cy}));
  EXPECT_EQ(SendMessage(symbol, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
  // A first column of -1 would mean nothing was inked.
  EXPECT_NE(Ink_Columns(symbol, GetSysColor(COLOR_BTNFACE)).first, -1);
}

}  // namespace
