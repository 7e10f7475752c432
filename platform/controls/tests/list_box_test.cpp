/*
 * Drives list boxes through the fixture's simulated clicks and keys and through direct messages,
 * then checks selection, notifications, sorting, searching, owner drawing, scrolling, hit testing
 * and error returns. The ListBoxTest helpers wrap the messages the tests repeat: creating a list,
 * adding strings, reading a row's text, finding a row's point on screen and reading the selection
 * set. Row points come from LB_GETITEMRECT when the helper is called, so they follow the list's
 * current scroll position. The first test clears the Recorder log before acting, so the compared
 * sequence starts with its own click.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/commctrl.h"
#include "fixture.h"

using test::kLparam;
using test::kPosted;
using test::kSent;
using test::kWparam;
using test::Recorder;

namespace {

class ListBoxTest : public test::ControlTest {
 protected:
  // The default id 5 is the value the notification checks expect in WM_COMMAND's low word, for
  // example MAKEWPARAM(5, LBN_SELCHANGE).
  HWND List(DWORD style, int h = 100, int id = 5) {
    return Control(WC_LISTBOX, "", style, id, 10, 10, 120, h, WS_EX_CLIENTEDGE);
  }
  // On an LBS_SORT list the rows land in sorted places, not in the order given here.
  void Add(HWND lb, std::initializer_list<const char*> texts) {
    for (const char* t : texts) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }
  // The buffer is zeroed first, so if nothing is written the result is an empty string.
  std::string Text(HWND lb, int i) {
    char buffer[64] = {};
    SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  // The point is 10 pixels in from the row's left edge and halfway down it; LB_GETITEMRECT gives
  // client coordinates, which are passed to Screen with the list.
  POINT Row(HWND lb, int i) {
    RECT r{};
    SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return Screen(lb, POINT{r.left + 10, (r.top + r.bottom) / 2});
  }
  // LB_GETSELITEMS can return a negative LB_ERR; std::max clamps it to 0 so the vector is then
  // empty. At most 64 indices are read.
  std::vector<int> Selected(HWND lb) {
    int items[64];
    const LRESULT n = SendMessage(lb, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(items));
    return std::vector<int>(items, items + std::max<LRESULT>(n, 0));
  }
};

TEST_F(ListBoxTest, ClicksAndKeysSelectOneRowAndNotify) {
  HWND lb = List(LBS_NOTIFY);
  Add(lb, {"zero", "one", "two", "three", "four"});
  // Watch then Clear_Log, so the compared sequence starts with this click.
  Recorder::Get().Watch(lb);
  Recorder::Get().Clear_Log();
  ui_.Click(Row(lb, 2));
  const WPARAM selchange = MAKEWPARAM(5, LBN_SELCHANGE);
  // Expected order: button down posted to the list, focus notification sent to the parent, button
  // up posted, then LBN_SELCHANGE carrying the list's handle in lParam.
  EXPECT_TRUE(test::Recorded_Sequence({
      {lb, WM_LBUTTONDOWN, kPosted},
      {parent_, WM_COMMAND, kSent | kWparam, MAKEWPARAM(5, LBN_SETFOCUS)},
      {lb, WM_LBUTTONUP, kPosted},
      {parent_, WM_COMMAND, kSent | kWparam | kLparam, selchange, reinterpret_cast<LPARAM>(lb)},
  }));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  // The same row again changes nothing (later than a double click's time).
  ui_.Advance_Clock(GetDoubleClickTime() + 1);
  ui_.Click(Row(lb, 2));
  // Still one LBN_SELCHANGE: clicking the row that is already selected sends no further
  // notification.
  EXPECT_EQ(Commands(LBN_SELCHANGE).size(), 1u);

  struct Step {
    int key;
    LRESULT selection;
  };
  // Traced: Down 2 to 3, Up 3 to 2, End to 4 (the last of five rows), Home to 0, Up at 0 stays 0.
  for (const Step& s : {Step{VK_DOWN, 3}, Step{VK_UP, 2}, Step{VK_END, 4}, Step{VK_HOME, 0}, Step{VK_UP, 0}}) {
    ui_.Press_Key(s.key);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), s.selection) << "key " << s.key;
  }
  // One change from the first click plus Down, Up, End and Home gives 5.
  EXPECT_EQ(Commands(LBN_SELCHANGE).size(), 5u);  // Up at the top changes nothing
  // From row 0, "t" goes to the first row starting with t, "two" (2); a second "t" moves on to the
  // next match, "three" (3).
  ui_.Type_Text("t");
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
  ui_.Type_Text("t");
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
  ui_.Double_Click(Row(lb, 1));
  EXPECT_EQ(Commands(LBN_DBLCLK).size(), 1u);
}

TEST_F(ListBoxTest, SortedListsAndFinding) {
  HWND lb = List(LBS_SORT);
  // LBS_SORT returns the index the string landed at: "Apple" goes before "pear" (0), "banana"
  // takes 1 and "BANANA" 2, so the order ignores case and an equal string goes after its match.
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear")), 0);
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple")), 0);
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
  EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("BANANA")), 2);
  // Inserting at a place does not sort.
  EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zebra")), 0);
  EXPECT_EQ(Text(lb, 0), "zebra");
  EXPECT_EQ(Text(lb, 1), "Apple");
  EXPECT_EQ(Text(lb, 4), "pear");
  EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 4, 0), 4);

  struct Find {
    UINT message;
    int start;
    const char* text;
    LRESULT found;
  };
  // List is now zebra, Apple, banana, BANANA, pear. The search starts after the start index: from
  // 2 "ba" finds 3; from 3 it wraps past pear and zebra to 2. An empty prefix matches row 0; the
  // exact search ignores case but needs the whole text.
  const Find finds[] = {
      {LB_FINDSTRING, -1, "ba", 2},      {LB_FINDSTRING, 2, "ba", 3},     {LB_FINDSTRING, 3, "BA", 2},
      {LB_FINDSTRING, -1, "", 0},        {LB_FINDSTRING, -1, "x", LB_ERR}, {LB_FINDSTRINGEXACT, -1, "PEAR", 4},
      {LB_FINDSTRINGEXACT, -1, "pea", LB_ERR},
  };
  for (const Find& f : finds) {
    EXPECT_EQ(SendMessage(lb, f.message, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.found)
        << f.text << " from " << f.start;
  }
  // "p" matches only "pear", which is selected and returned.
  EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("p")), 4);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
  // LB_DELETESTRING returns the rows left, 5 - 1 = 4; deleting row 0 shifts "pear" from 4 to 3.
  EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);  // the selection moves with its row
}

TEST_F(ListBoxTest, ExtendedAndMultipleSelection) {
  HWND ext = List(LBS_EXTENDEDSEL | LBS_NOTIFY);
  Add(ext, {"a", "b", "c", "d", "e"});
  // The click sets the anchor at 1; shift-click selects from the anchor to 3.
  ui_.Click(Row(ext, 1));
  ui_.Key_Down(VK_SHIFT);
  ui_.Click(Row(ext, 3));
  ui_.Key_Up(VK_SHIFT);
  EXPECT_EQ(Selected(ext), (std::vector<int>{1, 2, 3}));
  // Control-click toggles row 2 off and makes it the anchor used by the shift step below.
  ui_.Key_Down(VK_CONTROL);
  ui_.Click(Row(ext, 2));
  ui_.Key_Up(VK_CONTROL);
  EXPECT_EQ(Selected(ext), (std::vector<int>{1, 3}));
  ui_.Key_Down(VK_SHIFT);
  ui_.Press_Key(VK_DOWN);
  ui_.Key_Up(VK_SHIFT);
  EXPECT_EQ(Selected(ext), (std::vector<int>{2, 3}));  // from the anchor (2) to the caret (3)
  // A drag replaces the earlier selection with the rows swept, 0 to 2.
  ui_.Drag(Row(ext, 0), Row(ext, 2));
  EXPECT_EQ(Selected(ext), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(SendMessage(ext, LB_GETSELCOUNT, 0, 0), 3);
  // wParam 4 above lParam 1 makes this a deselect of rows 1 to 4, leaving only 0.
  EXPECT_EQ(SendMessage(ext, LB_SELITEMRANGEEX, 4, 1), LB_OKAY);  // backwards: deselects
  EXPECT_EQ(Selected(ext), (std::vector<int>{0}));

  // With LBS_MULTIPLESEL a plain click toggles its row, so clicking 0 again removes it.
  HWND multi = Control(WC_LISTBOX, "", LBS_MULTIPLESEL, 6, 200, 10, 120, 100);
  Add(multi, {"a", "b", "c"});
  ui_.Click(Row(multi, 0));
  ui_.Click(Row(multi, 2));
  EXPECT_EQ(Selected(multi), (std::vector<int>{0, 2}));
  ui_.Click(Row(multi, 0));
  EXPECT_EQ(Selected(multi), (std::vector<int>{2}));
  // Index -1 applies the change to every row.
  EXPECT_EQ(SendMessage(multi, LB_SETSEL, TRUE, -1), LB_OKAY);
  EXPECT_EQ(Selected(multi), (std::vector<int>{0, 1, 2}));
  // LB_SETCURSEL is refused on a multiple-selection list.
  EXPECT_EQ(SendMessage(multi, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ListBoxTest, BadArgumentsGiveLbErr) {
  HWND lb = List(0);
  Add(lb, {"a", "b", "c"});
  char buffer[8];
  int items[4];
  RECT r;
  struct Call {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  // Rows are 0 to 2, so index 3 is out of range; also a null buffer, rect or string, negative
  // indices and insert past the end. The selection queries fail because the list has single
  // selection, and height 300 is refused.
  const Call calls[] = {
      {LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)},
      {LB_GETTEXT, 0, 0},
      {LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0},
      {LB_ADDSTRING, 0, 0},
      {LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>("x")},
      {LB_DELETESTRING, 3, 0},
      {LB_DELETESTRING, static_cast<WPARAM>(-2), 0},
      {LB_SETCURSEL, 3, 0},
      {LB_SETCURSEL, static_cast<WPARAM>(-1), 0},
      {LB_SETSEL, TRUE, 0},
      {LB_GETSEL, 9, 0},
      {LB_GETSELCOUNT, 0, 0},
      {LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)},
      {LB_GETITEMDATA, 3, 0},
      {LB_SETITEMDATA, 3, 7},
      {LB_GETITEMRECT, 0, 0},
      {LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)},
      {LB_SETTOPINDEX, 3, 0},
      {LB_SETCARETINDEX, 3, 0},
      {LB_FINDSTRING, 0, 0},
      {LB_SETITEMHEIGHT, 0, 300},
  };
  for (const Call& c : calls) {
    EXPECT_EQ(SendMessage(lb, c.message, c.wparam, c.lparam), LB_ERR) << std::hex << c.message;
  }
  // None of the refused calls changed the row count; a valid index then works.
  EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 77);
}

TEST_F(ListBoxTest, OwnerDrawnRowsWithoutStringsHoldItemData) {
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<ULONG_PTR> deleted;
  int compares = 0;
  // With no strings each row's value is its lParam, so the parent compares item data numerically;
  // every row is 20 high.
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 20;
      return TRUE;
    }
    if (m == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
    if (m == WM_DELETEITEM) deleted.push_back(reinterpret_cast<DELETEITEMSTRUCT*>(l)->itemData);
    if (m == WM_COMPAREITEM) {
      ++compares;
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    return std::nullopt;
  });
  // The handler is set before creating the list because the height is already 20 right after
  // creation.
  HWND lb = List(LBS_OWNERDRAWFIXED | LBS_SORT);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0), 20);
  // Sorted through WM_COMPAREITEM: 300, 100, 200 becomes 100, 200, 300.
  for (LPARAM data : {300, 100, 200}) SendMessage(lb, LB_ADDSTRING, 0, data);
  EXPECT_GT(compares, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 100);
  EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 300);
  // Without strings, LB_FINDSTRING matches item data: 200 is row 1.
  EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 200), 1);
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  // Cleared so only the repaint after selecting row 1 is counted: three rows.
  drawn.clear();
  ui_.Run_Until_Idle();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].CtlType, ODT_LISTBOX);
  // Row 1 spans 20 to 40 because each row is 20 high; its state is exactly ODS_SELECTED.
  EXPECT_EQ(drawn[1].itemID, 1u);
  EXPECT_EQ(drawn[1].itemData, 200u);
  EXPECT_EQ(drawn[1].itemState, ODS_SELECTED);
  EXPECT_EQ(drawn[1].rcItem.top, 20);
  EXPECT_EQ(drawn[1].rcItem.bottom, 40);
  // Deleting row 0 reports 100; destroying the list then reports the remaining rows last first,
  // 300 then 200.
  SendMessage(lb, LB_DELETESTRING, 0, 0);
  EXPECT_EQ(deleted, (std::vector<ULONG_PTR>{100}));
  DestroyWindow(lb);
  EXPECT_EQ(deleted, (std::vector<ULONG_PTR>{100, 300, 200}));
}

TEST_F(ListBoxTest, ScrollingByBarRequestsWheelAndKeys) {
  HWND lb = List(0, 100);
  // Unsorted, so row i holds the text of i.
  for (int i = 0; i < 50; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(i).c_str()));
  const int height = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  RECT client;
  GetClientRect(lb, &client);
  // Whole rows that fit the client height, for example 96 / 16 = 6.
  const int page = client.bottom / height;
  SendMessage(lb, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), page);
  // A delta of -120 is one notch toward the user: the top row moves down 3.
  SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), page + 3);
  SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);  // half a notch does nothing yet
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), page + 3);
  // The second 60 completes a 120 notch, so the top moves back up 3 rows to page.
  SendMessage(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), page);
  // The lowest top index leaves a full page in view, 50 - page; one more line down cannot go
  // further.
  SendMessage(lb, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 50 - page);
  SendMessage(lb, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 50 - page);
  // SB_THUMBTRACK carries the position in the high word, and the top row follows it.
  SendMessage(lb, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), 0);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 10);

  // Keys reach the list only with focus.
  SetFocus(lb);
  ui_.Press_Key(VK_HOME);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 0);
  // Page Down moves the selection to the last fully visible row, page - 1.
  ui_.Press_Key(VK_NEXT);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), page - 1);
  ui_.Press_Key(VK_END);
  EXPECT_EQ(SendMessage(lb, LB_GETTOPINDEX, 0, 0), 50 - page);
  // Hit testing: the row under a point, and whether the point is outside every row.
  const LRESULT hit = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, static_cast<WORD>(height + 1)));
  EXPECT_EQ(LOWORD(hit), 50 - page + 1);
  EXPECT_EQ(HIWORD(hit), 0);
}

TEST_F(ListBoxTest, SelectedRowsAreHighlighted) {
  HWND lb = List(0);
  Add(lb, {"a", "b"});
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  ui_.Run_Until_Idle();
  const int height = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  // x = 100 lies past the text, so it shows the row's background: highlight for selected row 1,
  // window colour for row 0.
  EXPECT_EQ(Pixel(lb, 100, height + height / 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Pixel(lb, 100, height / 2), GetSysColor(COLOR_WINDOW));
}

}  // namespace
