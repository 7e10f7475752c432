/*
 * Tests the header control: item storage and bad requests, layout and hit testing, resizing by
 * dragging dividers, button clicks, and drawing. Make builds a 300 x 24 header with ID 300 and two
 * items: "Name", 100 wide, and right-aligned "Size", 80 wide. This puts the divider at x = 100 and
 * the second item's end at 180. Its handler records each WM_NOTIFY as a Note and answers 1 to the
 * code in refuse_, so a test sets refuse_ to have the parent veto a step. At gives a screen point
 * on the header's middle row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/commctrl.h"
#include "fixture.h"

using test::Recorder;

namespace {

// A notification as the parent saw it: the code, the item and the width the record carried.
struct Note {
  UINT code;
  int item;
  int width;  // -1 without a width
  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Note& n) {
  // Codes print as their offset below HDN_FIRST, so a failure shows a readable number.
  return out << "{HDN_FIRST-" << (HDN_FIRST - n.code) << ", " << n.item << ", " << n.width << "}";
}

class HeaderTest : public test::ControlTest {
 protected:
  void Make(DWORD style) {
    header_ = Control(WC_HEADER, "", style, 300, 0, 0, 300, 24);
    Insert(0, "Name", 100);
    Insert(1, "Size", 80, HDF_RIGHT | HDF_STRING);
    Recorder::Get().Set_Handler([this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_NOTIFY) return std::nullopt;
      auto* note = reinterpret_cast<NMHEADER*>(l);
      // pitem may be null, so a width is read only when the record is present and flagged with
      // HDI_WIDTH.
      const bool sized = note->pitem && (note->pitem->mask & HDI_WIDTH);
      notes_.push_back(Note{note->hdr.code, note->iItem, sized ? note->pitem->cxy : -1});
      // Only the code equal to refuse_ gets 1; while refuse_ is 0, every notification is answered
      // 0.
      return refuse_ == note->hdr.code ? 1 : 0;
    });
  }
  LRESULT Insert(WPARAM at, const char* text, int width, int format = HDF_LEFT | HDF_STRING) {
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    item.pszText = const_cast<char*>(text);
    item.cxy = width;
    item.fmt = format;
    return SendMessage(header_, HDM_INSERTITEM, at, reinterpret_cast<LPARAM>(&item));
  }
  int Width(int index) {
    HDITEM item{};
    item.mask = HDI_WIDTH;
    EXPECT_TRUE(SendMessage(header_, HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    return item.cxy;
  }
  POINT At(int x) { return Screen(header_, POINT{x, 12}); }

  HWND header_ = nullptr;
  std::vector<Note> notes_;
  UINT refuse_ = 0;  // the notification the parent answers with nonzero
};

TEST_F(HeaderTest, ItemsAreKeptAndBadRequestsFail) {
  Make(HDS_BUTTONS);
  // An index of 99 is past the two items, so "Date" is appended and its index, 2, is returned.
  EXPECT_EQ(Insert(99, "Date", 60), 2);  // past the end appends
  EXPECT_EQ(Insert(0, "First", 10), 0);
  EXPECT_EQ(SendMessage(header_, HDM_GETITEMCOUNT, 0, 0), 4);
  // Deleting "First" leaves Name, Size and Date.
  EXPECT_TRUE(SendMessage(header_, HDM_DELETEITEM, 0, 0));

  char text[5] = {};
  HDITEM item{};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_LPARAM;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ASSERT_TRUE(SendMessage(header_, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "Size");
  EXPECT_EQ(item.fmt, HDF_RIGHT | HDF_STRING);
  // A cchTextMax of 3 takes two characters plus the null.
  item.cchTextMax = 3;  // a short buffer takes what fits
  ASSERT_TRUE(SendMessage(header_, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
  EXPECT_STREQ(text, "Na");

  HDITEM set{};
  set.mask = HDI_LPARAM | HDI_FORMAT;
  set.lParam = 1234;
  set.fmt = HDF_STRING | HDF_SORTUP;
  EXPECT_TRUE(SendMessage(header_, HDM_SETITEM, 2, reinterpret_cast<LPARAM>(&set)));
  item.mask = HDI_LPARAM | HDI_FORMAT;
  SendMessage(header_, HDM_GETITEM, 2, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.lParam, 1234);
  EXPECT_EQ(item.fmt, HDF_STRING | HDF_SORTUP);
  // HDM_SETITEM sends ITEMCHANGING, then ITEMCHANGED, with no width because the mask of set lacks
  // HDI_WIDTH.
  EXPECT_EQ(notes_, (std::vector<Note>{{HDN_ITEMCHANGING, 2, -1}, {HDN_ITEMCHANGED, 2, -1}}));

  RECT r{};
  HDITEM null_text{};
  null_text.mask = HDI_TEXT;
  struct Bad {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT expected;
  } const bad[] = {
      {HDM_INSERTITEM, 0, 0, -1},
      {HDM_DELETEITEM, 3, 0, FALSE},
      {HDM_GETITEM, 3, reinterpret_cast<LPARAM>(&item), FALSE},
      {HDM_GETITEM, 0, 0, FALSE},
      {HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&null_text), FALSE},
      {HDM_SETITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&set), FALSE},
      {HDM_SETITEM, 0, 0, FALSE},
      {HDM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r), FALSE},
      {HDM_GETITEMRECT, 0, 0, FALSE},
      {HDM_HITTEST, 0, 0, -1},
      {HDM_LAYOUT, 0, 0, FALSE},
  };
  // Each request names index 3 of the three items, passes a null pointer, or asks for text into a
  // null buffer. Each is refused with -1 or FALSE and leaves the count at 3.
  for (const Bad& b : bad) {
    EXPECT_EQ(SendMessage(header_, b.message, b.wparam, b.lparam), b.expected) << std::hex << b.message;
  }
  EXPECT_EQ(SendMessage(header_, HDM_GETITEMCOUNT, 0, 0), 3);
}

TEST_F(HeaderTest, LayoutRectanglesAndHitTesting) {
  Make(HDS_BUTTONS);
  RECT area{10, 20, 210, 300};
  WINDOWPOS place{};
  HDLAYOUT layout{&area, &place};
  // HDM_LAYOUT places the header at the area's top-left with its width, 210 - 10 = 200, and moves
  // the area's top down by the header's height.
  ASSERT_TRUE(SendMessage(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  EXPECT_EQ(place.x, 10);
  EXPECT_EQ(place.y, 20);
  EXPECT_EQ(place.cx, 200);
  EXPECT_GT(place.cy, 10);
  EXPECT_EQ(area.top, 20 + place.cy);

  RECT r{};
  ASSERT_TRUE(SendMessage(header_, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  // Item 1's left edge is item 0's width, 100, and its right edge is 100 + 80.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 180);
  EXPECT_EQ(r.bottom, 24);

  struct Case {
    POINT pt;
    int item;
    UINT flags;
  } const cases[] = {
      {{50, 10}, 0, HHT_ONHEADER},   {{98, 10}, 0, HHT_ONDIVIDER}, {{102, 10}, 0, HHT_ONDIVIDER},
      {{120, 10}, 1, HHT_ONHEADER},  {{179, 5}, 1, HHT_ONDIVIDER}, {{250, 10}, -1, HHT_NOWHERE},
      {{50, -3}, -1, HHT_ABOVE},     {{350, 30}, -1, HHT_BELOW | HHT_TORIGHT},
  };
  // Points a few pixels either side of a divider report HHT_ONDIVIDER for the item to its left, so
  // 98 and 102 give item 0 and 179 gives item 1. Past the last item is HHT_NOWHERE, and (350, 30)
  // is both below the 24-pixel height and right of the 300 width.
  for (const Case& c : cases) {
    // iItem starts at 7, so a call that never writes it cannot pass.
    HDHITTESTINFO info{c.pt, 0, 7};
    EXPECT_EQ(SendMessage(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.pt.x;
    EXPECT_EQ(info.iItem, c.item);
    EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
  }
}

TEST_F(HeaderTest, DraggingADividerResizesTheItemOnRelease) {
  Make(HDS_BUTTONS);
  // Dragging from the divider at 100 to 140 in two steps reports tracks at 120 and 140. Without
  // HDS_FULLDRAG, the width is set only after HDN_ENDTRACK, through the item-changing pair.
  ui_.Drag(At(100), At(140), 2);
  EXPECT_EQ(Width(0), 140);
  EXPECT_EQ(notes_, (std::vector<Note>{{HDN_BEGINTRACK, 0, 100},
                                       {HDN_TRACK, 0, 120},
                                       {HDN_TRACK, 0, 140},
                                       {HDN_TRACK, 0, 140},
                                       {HDN_ENDTRACK, 0, 140},
                                       {HDN_ITEMCHANGING, 0, 140},
                                       {HDN_ITEMCHANGED, 0, 140}}));
  EXPECT_EQ(GetCapture(), nullptr);
  // Dragged past the item's left edge, it closes to nothing.
  notes_.clear();
  ui_.Drag(At(140), At(0), 1);
  // Dragging to x = 0 would mean a width of -40; the width stops at 0.
  EXPECT_EQ(Width(0), 0);
}

TEST_F(HeaderTest, FullDragChangesAsThePointerMovesAndTheParentMayRefuse) {
  Make(HDS_BUTTONS | HDS_FULLDRAG);
  ui_.Press(At(180));
  ui_.Move_Mouse(At(200));
  // With HDS_FULLDRAG, the width follows the pointer before release: pressing at 180 and moving to
  // 200 already makes item 1 100 wide.
  EXPECT_EQ(Width(1), 100);
  ui_.Release(At(200));
  EXPECT_EQ(Width(1), 100);

  notes_.clear();
  refuse_ = HDN_BEGINTRACK;
  ui_.Drag(At(100), At(150), 2);
  EXPECT_EQ(Width(0), 100);
  // Refusing BEGINTRACK stops the drag before any tracking, and the capture is released.
  EXPECT_EQ(notes_, (std::vector<Note>{{HDN_BEGINTRACK, 0, 100}}));
  EXPECT_EQ(GetCapture(), nullptr);

  refuse_ = HDN_ITEMCHANGING;
  ui_.Drag(At(100), At(150), 2);
  // Refusing ITEMCHANGING lets the drag run but keeps the old width.
  EXPECT_EQ(Width(0), 100);
}

TEST_F(HeaderTest, EscapeDuringADragLeavesTheWidth) {
  Make(HDS_BUTTONS);
  SetFocus(header_);
  ui_.Press(At(100));
  ui_.Move_Mouse(At(160));
  ui_.Press_Key(VK_ESCAPE);
  ui_.Release(At(160));
  EXPECT_EQ(Width(0), 100);
  ASSERT_FALSE(notes_.empty());
  // After Escape, ENDTRACK still reports the pointer's width of 160, yet the width stays 100.
  EXPECT_EQ(notes_.back(), (Note{HDN_ENDTRACK, 0, 160}));
}

TEST_F(HeaderTest, ClicksOnButtonItemsAndDividerDoubleClicks) {
  struct Case {
    DWORD style;
    int from, to;
    std::vector<Note> expected;
  } const cases[] = {
      {HDS_BUTTONS, 130, 130, {{HDN_ITEMCLICK, 1, -1}}},
      {HDS_BUTTONS, 130, 40, {}},  // released over another item: no click
      {0, 130, 130, {}},           // not buttons: clicks are not heard
  };
  for (const Case& c : cases) {
    Make(c.style);
    ui_.Press(At(c.from));
    ui_.Move_Mouse(At(c.to));
    ui_.Release(At(c.to));
    EXPECT_EQ(notes_, c.expected) << c.style << " " << c.to;
    EXPECT_EQ(GetCapture(), nullptr);
    // Each case destroys its header, so the next Make starts fresh in the same place.
    DestroyWindow(header_);
    notes_.clear();
  }
  Make(0);
  // 181 is one pixel past the divider at 180, which still counts as item 1's divider.
  ui_.Double_Click(At(181));
  ASSERT_FALSE(notes_.empty());
  EXPECT_EQ(notes_.back(), (Note{HDN_DIVIDERDBLCLICK, 1, -1}));
}

TEST_F(HeaderTest, SortArrowsAndBitmapsAreDrawnBesideTheText) {
  Make(HDS_BUTTONS);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HDC screen = GetDC(nullptr);
  HBITMAP red = CreateCompatibleBitmap(screen, 10, 10);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, red);
  RECT all{0, 0, 10, 10};
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);

  auto red_columns = [&](int from, int to) {
    std::vector<int> columns;
    for (int x = from; x < to; ++x) {
      if (Pixel(header_, x, 12) == RGB(255, 0, 0)) columns.push_back(x);
    }
    return columns;
  };
  HDITEM item{};
  item.mask = HDI_BITMAP | HDI_FORMAT;
  item.hbm = red;
  item.fmt = HDF_STRING | HDF_BITMAP;
  SendMessage(header_, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  item.fmt = HDF_STRING | HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
  SendMessage(header_, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&item));
  ui_.Run_Until_Idle();
  // Red is counted on row 12 within each item's span, and each bitmap is 10 pixels wide.
  const std::vector<int> left = red_columns(0, 100), right = red_columns(100, 180);
  ASSERT_EQ(left.size(), 10u);
  ASSERT_EQ(right.size(), 10u);
  EXPECT_LT(left.front(), 15);   // before the text
  EXPECT_GT(right.front(), 130);  // after the text

  // A sort arrow sits at the item's right end, in the shadow colour.
  item.mask = HDI_FORMAT;
  item.fmt = HDF_STRING | HDF_SORTDOWN;
  SendMessage(header_, HDM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
  ui_.Run_Until_Idle();
  int arrow = 0;
  for (int x = 80; x < 100; ++x) {
    // Counts the shadow-coloured pixels in the 20 columns before item 0's right end at 100.
    for (int y = 4; y < 20; ++y) arrow += Pixel(header_, x, y) == GetSysColor(COLOR_BTNSHADOW);
  }
  EXPECT_GT(arrow, 12);
  // Column 250 is past the last item, so it shows only the face colour.
  EXPECT_EQ(Pixel(header_, 250, 12), face);
  DestroyWindow(header_);
  DeleteObject(red);
}

}  // namespace
