/*
 * Tests the combo box control by driving it with the headless presenter's clicks and keys. Each
 * test checks the dropped state, the current selection, the field's text and the WM_COMMAND
 * notifications that reach the parent. A test builds a box with Combo, fills it with Add, acts
 * through ui_, and reads results back with CB_ messages. Dropped and Dropped_Row turn the list's
 * screen rectangle into points to click. Combo_Notifications filters the recorded log down to this
 * box's codes, so tests clear the log before any step whose notifications they compare.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/commctrl.h"
#include "fixture.h"

using test::kSent;
using test::kWparam;
using test::Recorder;

namespace {

class ComboBoxTest : public test::ControlTest {
 protected:
  // Every box here gets control ID 9, which Combo_Notifications and the owner-draw test rely on.
  // The 120-pixel height is only asked for: the first test expects the window to be no higher than
  // its field.
  HWND Combo(DWORD style, int y = 10) { return Control(WC_COMBOBOX, "", style, 9, 10, y, 150, 120); }
  void Add(HWND cb, std::initializer_list<const char*> texts) {
    // Each string goes in through CB_ADDSTRING, so a CBS_SORT box reorders them and any other box
    // keeps the given order.
    for (const char* t : texts) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  }
  RECT Dropped(HWND cb) {
    RECT r{};
    SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The screen point of row `i` of the dropped list.
  POINT Dropped_Row(HWND cb, int i) {
    const RECT r = Dropped(cb);
    const int height = static_cast<int>(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0));
    // Rows are taken to stack from one pixel under the list's top, each CB_GETITEMHEIGHT high, and
    // the point lands mid-row, 20 pixels in. For example, with a list top of 40 and a height of
    // 16, row 1 is at y = 40 + 1 + 16 + 8 = 65.
    return POINT{r.left + 20, r.top + 1 + i * height + height / 2};
  }
  std::vector<WORD> Combo_Notifications() {
    std::vector<WORD> out;
    for (const auto& e : Recorder::Get().Of(WM_COMMAND)) {
      // Only WM_COMMAND messages to the parent whose low wparam word is ID 9 count. The high word
      // is the notification code, and the codes are kept in the order they were logged.
      if (e.hwnd == parent_ && LOWORD(e.wparam) == 9) out.push_back(HIWORD(e.wparam));
    }
    return out;
  }
};

TEST_F(ComboBoxTest, AClickDropsTheListAndAClickOnARowChoosesIt) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Add(cb, {"red", "green", "blue"});
  RECT box;
  GetWindowRect(cb, &box);
  EXPECT_LT(box.bottom - box.top, 40);  // the box is as high as its field
  // Clicking the field of a drop-down-list box both focuses it and drops the list, so CBN_SETFOCUS
  // comes before CBN_DROPDOWN.
  ui_.Click(Center(cb));
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  const RECT list = Dropped(cb);
  // The list opens directly under the field, with its left edge aligned to the box.
  EXPECT_EQ(list.top, box.bottom);
  EXPECT_EQ(list.left, box.left);
  EXPECT_EQ(Combo_Notifications(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
  // Clearing the log here leaves only the row click's notifications for the next comparison.
  Recorder::Get().Clear_Log();

  ui_.Click(Dropped_Row(cb, 1));
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  // Choosing a row reports acceptance first, then the close, then the change of selection.
  EXPECT_EQ(Combo_Notifications(), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  char text[16] = {};
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "green");
  EXPECT_EQ(GetFocus(), cb);
}

TEST_F(ComboBoxTest, AClickElsewhereClosesTheListWithoutChoosing) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Add(cb, {"red", "green", "blue"});
  SendMessage(cb, CB_SETCURSEL, 2, 0);
  ui_.Click(Center(cb));
  // Because the outside click later leaves the selection at 2, the hover alone commits nothing.
  ui_.Move_Mouse(Dropped_Row(cb, 0));  // hovering marks a row, choosing nothing yet
  Recorder::Get().Clear_Log();
  // (350, 250) is inside the 400 x 300 parent but away from both the box and its list.
  ui_.Click(POINT{350, 250});
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  // A cancel sends no CBN_SELCHANGE.
  EXPECT_EQ(Combo_Notifications(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionAndOpenTheList) {
  HWND cb = Combo(CBS_DROPDOWNLIST | CBS_SORT);
  // With CBS_SORT the items are stored as "a", "b", "c", so index 0 is "a".
  Add(cb, {"c", "a", "b"});
  SetFocus(cb);
  // With nothing selected, Down picks the first item; End then jumps to the last. Each move sends
  // one CBN_SELCHANGE, hence the count of 2.
  ui_.Press_Key(VK_DOWN);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  ui_.Press_Key(VK_END);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Commands(CBN_SELCHANGE).size(), 2u);
  // Typing a character selects the item that starts with it, here "a" at index 0.
  ui_.Type_Text("a");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 0);
  ui_.Press_Key(VK_F4);
  EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // While the list is dropped, Down moves the mark to index 1 and Return commits it and closes the
  // list.
  ui_.Press_Key(VK_DOWN);
  ui_.Press_Key(VK_RETURN);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
  ui_.Press_Key(VK_F4);
  // In the dropped list, Down moves the mark from 1 to 2, which Escape must then discard.
  ui_.Press_Key(VK_DOWN);
  ui_.Press_Key(VK_ESCAPE);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);  // Esc puts the selection back
}

TEST_F(ComboBoxTest, OwnerDrawnBoxesWithoutStringsKeepPointersAndDrawTheFieldAsComboBoxEdit) {
  struct Node {
    const char* name;
  };
  Node nodes[] = {{"root"}, {"child"}};
  std::vector<DRAWITEMSTRUCT> drawn;
  std::vector<MEASUREITEMSTRUCT> measured;
  // The structures are copied because their pointers are only valid during the message.
  // WM_MEASUREITEM is answered with a fixed row height of 18.
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_MEASUREITEM) {
      measured.push_back(*reinterpret_cast<MEASUREITEMSTRUCT*>(l));
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 18;
      return TRUE;
    }
    if (m == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return std::nullopt;
  });
  HWND cb = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED);
  // WM_MEASUREITEM arrives while the box is being created, before any item exists, so it has
  // already been recorded when Combo returns.
  ASSERT_FALSE(measured.empty());
  EXPECT_EQ(measured[0].CtlType, ODT_COMBOBOX);
  EXPECT_EQ(measured[0].CtlID, 9u);
  // Without CBS_HASSTRINGS, the lparam of CB_ADDSTRING is stored as the item's data, so the box
  // keeps the Node pointers rather than any text.
  for (Node& n : nodes) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&n));
  EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(&nodes[1]));
  Node* copied = nullptr;
  // On such a box, CB_GETLBTEXT writes the stored pointer value into the buffer and returns the
  // size of a pointer.
  EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(&copied)),
            static_cast<LRESULT>(sizeof copied));
  EXPECT_EQ(copied, &nodes[0]);

  drawn.clear();
  InvalidateRect(cb, nullptr, TRUE);
  // Repainting draws the field once, with itemID -1, because no item is selected yet.
  ui_.Run_Until_Idle();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].itemID, static_cast<UINT>(-1));  // nothing selected: the empty field
  EXPECT_EQ(drawn[0].itemState & ODS_COMBOBOXEDIT, ODS_COMBOBOXEDIT);
  EXPECT_EQ(drawn[0].hwndItem, cb);

  SetFocus(cb);
  // Selecting while focused redraws the field with the chosen item's ID and data, plus the
  // selected and focus states.
  SendMessage(cb, CB_SETCURSEL, 1, 0);
  drawn.clear();
  ui_.Run_Until_Idle();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].itemID, 1u);
  EXPECT_EQ(drawn[0].itemData, reinterpret_cast<ULONG_PTR>(&nodes[1]));
  EXPECT_EQ(drawn[0].itemState, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS);

  // Dropped, the rows are drawn for the combo box, not as its field.
  drawn.clear();
  ui_.Press_Key(VK_F4);
  bool row_drawn = false;
  // Any drawing of row 0 without ODS_COMBOBOXEDIT and with the box as hwndItem counts; other drawn
  // entries are ignored.
  for (const auto& d : drawn) row_drawn |= d.itemID == 0 && !(d.itemState & ODS_COMBOBOXEDIT) && d.hwndItem == cb;
  EXPECT_TRUE(row_drawn);
}

TEST_F(ComboBoxTest, TheDroppedListShowsOverOtherWindows) {
  HWND cb = Combo(CBS_DROPDOWNLIST, 270);  // near the bottom of the 300-pixel parent
  Add(cb, {"one", "two", "three", "four", "five"});
  ui_.Click(Center(cb));
  const RECT list = Dropped(cb);
  // The list must reach below the 300-pixel parent, so a window-coloured pixel there shows it is
  // drawn outside its parent.
  ASSERT_GT(list.bottom, 300);
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{list.left + 10, list.bottom - 3}), GetSysColor(COLOR_WINDOW));
  ui_.Press_Key(VK_ESCAPE);
  // Once Escape closes the list, that pixel no longer shows the window colour.
  EXPECT_NE(present::Headless::Screen_Pixel(POINT{list.left + 10, list.bottom - 3}), GetSysColor(COLOR_WINDOW));
}

TEST_F(ComboBoxTest, DropDownBoxesTypeInTheirEditAndPickFromTheList) {
  HWND cb = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
  Add(cb, {"alpha", "beta"});
  // CBS_DROPDOWN gives the box a child edit, found here by ID 1001.
  HWND edit = GetDlgItem(cb, 1001);
  ASSERT_TRUE(edit);
  ui_.Click(Center(edit));
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));  // a click in the edit does not drop
  // Each typed character sends CBN_EDITCHANGE, and the box's own text follows the edit's.
  ui_.Type_Text("ga");
  EXPECT_EQ(Combo_Notifications().back(), CBN_EDITCHANGE);
  char text[16] = {};
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "ga");
  RECT box;
  GetWindowRect(cb, &box);
  ui_.Click(POINT{box.right - 6, (box.top + box.bottom) / 2});  // the button
  ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Choosing a row replaces the typed "ga" with that row's text and selects index 1.
  ui_.Click(Dropped_Row(cb, 1));
  GetWindowText(cb, text, sizeof text);
  EXPECT_STREQ(text, "beta");
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(ComboBoxTest, BadArgumentsGiveCbErr) {
  HWND cb = Combo(CBS_DROPDOWNLIST);
  Add(cb, {"a", "b"});
  char buffer[8];
  struct Call {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  const Call calls[] = {
      {CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(buffer)}, {CB_GETLBTEXT, 0, 0},
      {CB_GETLBTEXTLEN, 5, 0},                            {CB_SETCURSEL, 2, 0},
      {CB_ADDSTRING, 0, 0},                               {CB_INSERTSTRING, 3, reinterpret_cast<LPARAM>("x")},
      {CB_DELETESTRING, 2, 0},                            {CB_GETITEMDATA, static_cast<WPARAM>(-1), 0},
      {CB_SETITEMDATA, 2, 1},                             {CB_FINDSTRINGEXACT, 0, reinterpret_cast<LPARAM>("z")},
      {CB_GETDROPPEDCONTROLRECT, 0, 0},                   {WM_SETTEXT, 0, reinterpret_cast<LPARAM>("zz")},
  };
  // Each call names an index past the two items, a null pointer, or text not in the list, and must
  // answer CB_ERR. On failure the message is printed in hex.
  for (const Call& c : calls) {
    EXPECT_EQ(SendMessage(cb, c.message, c.wparam, c.lparam), CB_ERR) << std::hex << c.message;
  }
  // None of the refused calls changed the count or selected anything.
  EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  // On a drop-down list, WM_SETTEXT succeeds only when the text matches an item. "B" matches "b",
  // so the match ignores case and selects index 1.
  EXPECT_TRUE(SendMessage(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("B")));
  EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
}

}  // namespace
