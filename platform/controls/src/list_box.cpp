// List boxes, and the list that a combo box drops down (class ComboLBox).

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/strings.h"
#include "classes.h"
#include "classic.h"
#include "combo_list.h"
#include "control.h"
#include "controls/list_box.h"
#include "scroll_list.h"

namespace controls {

namespace {

// Left inset of each row's text in a list that is not owner-drawn, in pixels.
constexpr int kTextMargin = 2;

// One class serves both a standalone list box and a combo box's dropped list. A non-null `combo_`
// forces single selection, stops notifications and routes owner-draw messages to the combo box's
// parent. While shown, that list holds the capture so it can see clicks anywhere.
class List_Box : public Control {
 public:
  // `combo` is null for an ordinary list box, and Combo_List passes the combo box's window.
  List_Box(HWND hwnd, const CREATESTRUCT&, HWND combo = nullptr) : Control(hwnd), scroll_(hwnd), combo_(combo) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // For an owner-drawn list without LBS_HASSTRINGS, `data` holds the inserted value itself and
  // `text` stays empty. In single mode, Select_Only keeps at most one item selected.
  struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
  };
  enum class Mode { kSingle, kMultiple, kExtended };

  // A combo box's list is always single. LBS_EXTENDEDSEL wins when both selection styles are set.
  Mode Selection_Mode() const {
    if (combo_) return Mode::kSingle;
    if (Style() & LBS_EXTENDEDSEL) return Mode::kExtended;
    return (Style() & LBS_MULTIPLESEL) ? Mode::kMultiple : Mode::kSingle;
  }
  bool Owner_Drawn() const { return Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
  // A list that is not owner-drawn always holds strings. An owner-drawn list holds them only with
  // LBS_HASSTRINGS.
  bool Has_Strings() const { return !Owner_Drawn() || (Style() & LBS_HASSTRINGS); }
  int Count() const { return static_cast<int>(items_.size()); }
  // WPARAM is unsigned, so -1 fails this test like any index past the end.
  bool Valid(WPARAM index) const { return index < items_.size(); }
  // Owner-drawn rows of a combo box's list are the combo box's items, drawn by its parent.
  HWND Owner() const { return combo_ ? GetParent(combo_) : Parent(); }
  // A combo box's list reports the combo box as its item window, and the combo box's id as its
  // control id.
  HWND Item_Window() const { return combo_ ? combo_ : Window(); }
  UINT Control_Type() const { return combo_ ? ODT_COMBOBOX : ODT_LISTBOX; }
  UINT Control_Id() const { return static_cast<UINT>(GetDlgCtrlID(Item_Window())); }
  // A combo box's list sends no notifications. A standalone list sends them only with LBS_NOTIFY.
  void Notify(WORD code) {
    if (!combo_ && (Style() & LBS_NOTIFY)) Command_Parent(Window(), code);
  }
  void Repaint() {
    // Repainting is suppressed while WM_SETREDRAW has turned redraw off.
    if (redraw_) InvalidateRect(Window(), nullptr, TRUE);
  }

  void Measure();
  LRESULT Insert(WPARAM index, LPARAM value, bool sorted);
  int Compare(const Item& a, const Item& b) const;
  LRESULT Delete(WPARAM index);
  void Reset();
  void Send_Delete_Item(int index);
  LRESULT Find(WPARAM start, LPARAM value, bool exact) const;

  bool Select_Only(int row);
  bool Select_Range(int from, int to, bool only);
  int Single_Selection() const;
  void Set_Caret(int row);

  void Paint(HDC dc);
  void Draw_Row(HDC dc, int row, const RECT& r, UINT state, HWND item_window);
  void Draw_Field(int row, DRAWITEMSTRUCT* field);

  void On_Button_Down(LPARAM lparam, bool shift, bool control);
  void On_Mouse_Move(LPARAM lparam);
  void On_Button_Up(LPARAM lparam);
  void On_Key(int virtual_key);
  void On_Char(char ch);
  void Track(int row);

  std::vector<Item> items_;
  Scroll_List scroll_;
  HWND combo_;
  // Row of the focus caret and of the extended-selection anchor. -1 means none.
  int caret_ = -1;
  int anchor_ = -1;
  bool focused_ = false;
  bool tracking_ = false;  // the left button is down in the list and the mouse captured
  bool changed_ = false;   // the selection changed during the press
  bool dropped_ = false;   // a combo box's list, shown
  bool redraw_ = true;
};

void List_Box::Measure() {
  HDC dc = GetDC(Window());
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Window(), dc);
  // The row height starts as the font's cell height.
  int height = metrics.tmHeight;
  if (Owner_Drawn()) {
    // The owner may change the row height. It is asked once with item 0 and the font height
    // preset, and one height serves every row. An owner that ignores the message leaves the font
    // height.
    MEASUREITEMSTRUCT measure{Control_Type(), Control_Id(), 0, 0, static_cast<UINT>(height), 0};
    SendMessage(Owner(), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
    height = static_cast<int>(measure.itemHeight);
  }
  scroll_.Set_Row_Height(height);
}

int List_Box::Compare(const Item& a, const Item& b) const {
  // Strings compare without regard to case. Otherwise the owner's WM_COMPAREITEM answer is used as
  // negative, zero or positive.
  if (Has_Strings()) return base::Compare_No_Case(a.text, b.text);
  COMPAREITEMSTRUCT compare{Control_Type(), Control_Id(), Item_Window(), 0, a.data, 0, b.data, 0};
  return static_cast<int>(SendMessage(Owner(), WM_COMPAREITEM, compare.CtlID, reinterpret_cast<LPARAM>(&compare)));
}

LRESULT List_Box::Insert(WPARAM index, LPARAM value, bool sorted) {
  Item item;
  if (Has_Strings()) {
    // A list with strings refuses a null string.
    if (!value) return LB_ERR;
    item.text = reinterpret_cast<const char*>(value);
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  // An index of -1 means the end. Any other index past the count is an error, even when sorting
  // would ignore it.
  size_t at = index == static_cast<WPARAM>(-1) ? items_.size() : index;
  if (at > items_.size()) return LB_ERR;
  if (sorted) {
    // After the last item that is not greater, so equal items keep their order of adding.
    size_t low = 0, high = items_.size();
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (Compare(items_[middle], item) <= 0)
        low = middle + 1;
      else
        high = middle;
    }
    at = low;
  }
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), std::move(item));
  const int row = static_cast<int>(at);
  // The caret and anchor keep pointing at the same items. With the caret on row 2, an insert at
  // row 2 moves it to 3.
  if (caret_ >= row) ++caret_;
  if (anchor_ >= row) ++anchor_;
  scroll_.Set_Row_Count(Count());
  Repaint();
  return row;
}

void List_Box::Send_Delete_Item(int index) {
  const Item& item = items_[static_cast<size_t>(index)];
  // WM_DELETEITEM is sent for every owner-drawn item, and for other items only when they carry
  // nonzero data.
  if (!Owner_Drawn() && item.data == 0) return;
  DELETEITEMSTRUCT record{Control_Type(), Control_Id(), static_cast<UINT>(index), Item_Window(), item.data};
  SendMessage(Owner(), WM_DELETEITEM, record.CtlID, reinterpret_cast<LPARAM>(&record));
}

LRESULT List_Box::Delete(WPARAM index) {
  if (!Valid(index)) return LB_ERR;
  const int row = static_cast<int>(index);
  Send_Delete_Item(row);
  if (!Valid(index)) return LB_ERR;  // the owner changed the list meanwhile
  items_.erase(items_.begin() + row);
  // A caret past the removed row moves up with its item. A caret on the removed row stays on its
  // index, which now holds the next item, unless that index is past the end. With 3 items and the
  // caret on 2, deleting row 2 leaves 2 items and the caret on 1.
  if (caret_ > row || caret_ >= Count()) --caret_;
  if (anchor_ > row || anchor_ >= Count()) --anchor_;
  scroll_.Set_Row_Count(Count());
  Repaint();
  // Returns the number of items left.
  return Count();
}

void List_Box::Reset() {
  // Items are removed one by one so that an owner answering WM_DELETEITEM sees a whole list.
  while (!items_.empty()) {
    Send_Delete_Item(Count() - 1);
    // The owner's handler may have emptied the list itself, so the list is checked before it is
    // popped. Items go from the last one down.
    if (!items_.empty()) items_.pop_back();
  }
  caret_ = anchor_ = -1;
  scroll_.Set_Row_Count(0);
  // An empty list scrolls back to the top.
  scroll_.Set_Top(0);
  Repaint();
}

LRESULT List_Box::Find(WPARAM start, LPARAM value, bool exact) const {
  if (items_.empty()) return LB_ERR;
  if (Has_Strings() && !value) return LB_ERR;
  // A list without strings compares `value` against each item's data instead.
  const std::string_view wanted = Has_Strings() ? reinterpret_cast<const char*>(value) : "";
  const size_t count = items_.size();
  // The search begins just after `start`, or at 0 when `start` is invalid, and wraps so every item
  // is tried once. With 5 items and start 3, the order is 4, 0, 1, 2, 3.
  const size_t first = Valid(start) ? start + 1 : 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t i = (first + k) % count;
    const Item& item = items_[i];
    bool match;
    if (!Has_Strings())
      match = item.data == static_cast<ULONG_PTR>(value);
    else if (exact)
      match = base::Compare_No_Case(item.text, wanted) == 0;
    else
      match = item.text.size() >= wanted.size() &&
              base::Compare_No_Case(std::string_view(item.text).substr(0, wanted.size()), wanted) == 0;
    if (match) return static_cast<LRESULT>(i);
  }
  return LB_ERR;
}

// Selects `row` alone. A row of -1, or any row outside the list, clears every selection. Returns
// whether anything changed, and repaints only then.
bool List_Box::Select_Only(int row) {
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    const bool on = i == row;
    if (items_[static_cast<size_t>(i)].selected != on) {
      items_[static_cast<size_t>(i)].selected = on;
      changed = true;
    }
  }
  if (changed) Repaint();
  return changed;
}

bool List_Box::Select_Range(int from, int to, bool only) {
  // The ends may come in either order: 5 to 2 selects rows 2 through 5.
  if (from > to) std::swap(from, to);
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    const bool inside = i >= from && i <= to;
    // With `only` false, rows outside the range keep their state, so the range is added. With
    // `only` true, they are cleared.
    if (!inside && !only) continue;
    if (items_[static_cast<size_t>(i)].selected != inside) {
      items_[static_cast<size_t>(i)].selected = inside;
      changed = true;
    }
  }
  if (changed) Repaint();
  return changed;
}

// The lowest selected row, or -1 when none is selected.
int List_Box::Single_Selection() const {
  for (int i = 0; i < Count(); ++i) {
    if (items_[static_cast<size_t>(i)].selected) return i;
  }
  return -1;
}

void List_Box::Set_Caret(int row) {
  if (caret_ != row) {
    caret_ = row;
    Repaint();
  }
  // The row is scrolled into view even when the caret did not move.
  scroll_.Ensure_Visible(row);
}

void List_Box::Draw_Row(HDC dc, int row, const RECT& r, UINT state, HWND item_window) {
  // Row -1 draws no item. An owner then receives item id (UINT)-1 and data 0, which the combo
  // box's empty field relies on.
  const Item* item = row >= 0 ? &items_[static_cast<size_t>(row)] : nullptr;
  if (Owner_Drawn()) {
    DRAWITEMSTRUCT draw{};
    draw.CtlType = Control_Type();
    draw.CtlID = Control_Id();
    draw.itemID = static_cast<UINT>(row);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = item_window;
    draw.hDC = dc;
    draw.rcItem = r;
    draw.itemData = item ? item->data : 0;
    SendMessage(Owner(), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  const auto& colours = classic::Colours();
  const bool selected = state & ODS_SELECTED;
  if (selected) FillRect(dc, &r, colours.selection_brush);
  if (item) {
    // The previous text colour is kept so that it can be restored after the row.
    const COLORREF old = selected ? SetTextColor(dc, colours.selection_text) : GetTextColor(dc);
    if (state & ODS_DISABLED) SetTextColor(dc, colours.gray_text);
    RECT text = r;
    // Horizontal scrolling shifts the text left by the scroll offset.
    text.left += kTextMargin - scroll_.X_Offset();
    const int mode = SetBkMode(dc, TRANSPARENT);
    DrawText(dc, item->text.c_str(), static_cast<int>(item->text.size()), &text,
             DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS | DT_VCENTER);
    SetBkMode(dc, mode);
    SetTextColor(dc, old);
  }
  if (state & ODS_FOCUS) classic::Focus(dc, r);
}

void List_Box::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  HGDIOBJ old_font = SelectObject(dc, Font());
  // A combo box's list takes its colours from the combo box's parent.
  HBRUSH background = Parent_Brush(Item_Window(), dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &client, background);
  const bool disabled = !IsWindowEnabled(Window());
  // One row past the page is drawn, to cover a partly visible last row. With top 10, a page of 5
  // and 100 items, rows 10 to 15 are drawn.
  const int last = std::min(Count(), scroll_.Top() + scroll_.Page() + 1);
  for (int row = scroll_.Top(); row < last; ++row) {
    UINT state = 0;
    if (items_[static_cast<size_t>(row)].selected) state |= ODS_SELECTED;
    // A combo box's list never draws the focus rectangle.
    if (focused_ && row == caret_ && !combo_) state |= ODS_FOCUS;
    if (disabled) state |= ODS_DISABLED;
    Draw_Row(dc, row, scroll_.Row_Rect(row), state, Item_Window());
  }
  if (items_.empty() && focused_ && Owner_Drawn() && !combo_) {
    // The owner draws the focus of an empty list.
    DRAWITEMSTRUCT draw{Control_Type(), Control_Id(), static_cast<UINT>(-1), ODA_FOCUS, ODS_FOCUS, Window(), dc,
                        scroll_.Row_Rect(0), 0};
    SendMessage(Owner(), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
  }
  SelectObject(dc, old_font);
}

// Draws the row that a combo box shows in its own field, into the combo box's DC, using the list's
// font and restoring the font afterwards. A row past the end is drawn as an empty field.
void List_Box::Draw_Field(int row, DRAWITEMSTRUCT* field) {
  if (!field || !field->hDC) return;
  if (row >= Count()) row = -1;
  HGDIOBJ old_font = SelectObject(field->hDC, Font());
  Draw_Row(field->hDC, row, field->rcItem, field->itemState, combo_ ? combo_ : Window());
  SelectObject(field->hDC, old_font);
}

void List_Box::Track(int row) {
  // The row is clamped to existing rows, so a drag above or below the list selects the first or
  // last row. The callers make sure the list is not empty.
  row = std::clamp(row, 0, Count() - 1);
  const Mode mode = Selection_Mode();
  // Multiple mode does not select by dragging. In extended mode, a drag with Control held adds the
  // range from the anchor to the other selections.
  if (mode == Mode::kSingle)
    changed_ |= Select_Only(row);
  else if (mode == Mode::kExtended)
    changed_ |= Select_Range(anchor_ < 0 ? row : anchor_, row, !(GetKeyState(VK_CONTROL) & 0x8000));
  Set_Caret(row);
}

void List_Box::On_Button_Down(LPARAM lparam, bool shift, bool control) {
  HWND hwnd = Window();
  if (combo_) {
    // While dropped, the list holds the capture, so a click outside its client area arrives here
    // and cancels the drop.
    if (!In_Client(hwnd, lparam)) {
      SendMessage(combo_, kListCancelled, 0, 0);
      return;
    }
    const int row = scroll_.Row_At(GET_Y_LPARAM(lparam));
    // A press inside only highlights the row. The choice is made on release.
    if (row >= 0 && row < Count()) Track(row);
    return;
  }
  SetFocus(hwnd);
  // Taking the focus runs focus handlers that may destroy the window.
  if (!Alive()) return;
  const int row = scroll_.Row_At(GET_Y_LPARAM(lparam));
  // LBS_NOSEL lists and clicks below the last row change nothing.
  if (row < 0 || row >= Count() || (Style() & LBS_NOSEL)) return;
  changed_ = false;
  switch (Selection_Mode()) {
    case Mode::kSingle: changed_ = Select_Only(row); break;
    case Mode::kMultiple:
      items_[static_cast<size_t>(row)].selected = !items_[static_cast<size_t>(row)].selected;
      changed_ = true;
      Repaint();
      break;
    case Mode::kExtended:
      // Shift extends from the anchor, and Control+Shift adds that range to the rest. Control
      // alone toggles the row and moves the anchor. A plain click selects only the row and moves
      // the anchor.
      if (shift) {
        changed_ = Select_Range(anchor_ < 0 ? row : anchor_, row, !control);
      } else if (control) {
        items_[static_cast<size_t>(row)].selected = !items_[static_cast<size_t>(row)].selected;
        changed_ = true;
        anchor_ = row;
        Repaint();
      } else {
        changed_ = Select_Only(row);
        anchor_ = row;
      }
      break;
  }
  Set_Caret(row);
  // LBN_SELCHANGE is held back until the button is released, so a drag reports once.
  tracking_ = true;
  SetCapture(hwnd);
}

void List_Box::On_Mouse_Move(LPARAM lparam) {
  const int y = GET_Y_LPARAM(lparam);
  // A dropped list follows the pointer with no button held, because it holds the capture.
  if (dropped_) {
    const int row = scroll_.Row_At(y);
    if (In_Client(Window(), lparam) && row >= 0 && row < Count()) Track(row);
    return;
  }
  // Multiple mode does not drag, and an empty list has nothing to track.
  if (!tracking_ || Selection_Mode() == Mode::kMultiple || items_.empty()) return;
  Track(scroll_.Row_At(y));
}

void List_Box::On_Button_Up(LPARAM lparam) {
  if (dropped_) {
    const int row = scroll_.Row_At(GET_Y_LPARAM(lparam));
    // A release over a row commits it and tells the combo box. A release outside leaves the list
    // open.
    if (In_Client(Window(), lparam) && row >= 0 && row < Count()) {
      Select_Only(row);
      SendMessage(combo_, kListChosen, 0, 0);
    }
    return;
  }
  if (!tracking_) return;
  // tracking_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED this sends does not
  // report the change a second time.
  tracking_ = false;
  ReleaseCapture();
  if (changed_) Notify(LBN_SELCHANGE);
  changed_ = false;
}

void List_Box::On_Key(int virtual_key) {
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000, control = GetKeyState(VK_CONTROL) & 0x8000;
  const Mode mode = Selection_Mode();
  // Space toggles the caret's row in multiple mode, or in extended mode with Control, and makes it
  // the anchor.
  if (virtual_key == VK_SPACE && caret_ >= 0 &&
      (mode == Mode::kMultiple || (mode == Mode::kExtended && control))) {
    items_[static_cast<size_t>(caret_)].selected = !items_[static_cast<size_t>(caret_)].selected;
    anchor_ = caret_;
    Repaint();
    Notify(LBN_SELCHANGE);
    return;
  }
  const int row = scroll_.Row_For_Key(virtual_key, caret_);
  // A negative row means the key does not move the caret.
  if (row < 0 || (Style() & LBS_NOSEL)) return;
  bool changed = false;
  // In multiple mode, and in extended mode with Control, the keys move only the caret. Shift in
  // extended mode replaces the selection with the range from the anchor.
  if (mode == Mode::kSingle) {
    changed = Select_Only(row);
  } else if (mode == Mode::kExtended && !control) {
    if (shift) {
      changed = Select_Range(anchor_ < 0 ? row : anchor_, row, true);
    } else {
      changed = Select_Only(row);
      anchor_ = row;
    }
  }
  Set_Caret(row);
  if (changed) Notify(LBN_SELCHANGE);
}

// A printable character jumps to the next item after the caret that starts with it, wrapping at
// the end, so repeated presses cycle through the matches. Multiple mode moves only the caret.
void List_Box::On_Char(char ch) {
  if (!Has_Strings() || items_.empty() || static_cast<unsigned char>(ch) < ' ') return;
  const char wanted[2] = {ch, '\0'};
  const LRESULT row = Find(static_cast<WPARAM>(caret_), reinterpret_cast<LPARAM>(wanted), false);
  if (row == LB_ERR) return;
  bool changed = false;
  if (Selection_Mode() != Mode::kMultiple) {
    changed = Select_Only(static_cast<int>(row));
    anchor_ = static_cast<int>(row);
  }
  Set_Caret(static_cast<int>(row));
  if (changed) Notify(LBN_SELCHANGE);
}

LRESULT List_Box::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  // The selection mode is read once per message.
  const bool single = Selection_Mode() == Mode::kSingle;
  switch (message) {
    case WM_CREATE:
      Measure();
      scroll_.Set_View();
      return 0;
    case WM_SETFONT:
      Measure();
      return 0;
    case WM_SIZE:
      scroll_.Set_View();
      return 0;
    case WM_DESTROY:
      // Redraw is turned off so that Reset does not repaint a dying window. Reset still sends
      // WM_DELETEITEM for each item.
      redraw_ = false;
      Reset();
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A dropped list leaves the focus and activation with its combo box.
      return combo_ ? MA_NOACTIVATE : DefWindowProc(hwnd, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      Repaint();
      return 0;
    case WM_SETREDRAW:
      redraw_ = wparam != 0;
      if (redraw_) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      Repaint();
      Notify(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      Repaint();
      Notify(LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      On_Button_Down(lparam, wparam & MK_SHIFT, wparam & MK_CONTROL);
      return 0;
    case WM_LBUTTONDBLCLK: {
      On_Button_Down(lparam, wparam & MK_SHIFT, wparam & MK_CONTROL);
      const int row = scroll_.Row_At(GET_Y_LPARAM(lparam));
      // The press is handled first. LBN_DBLCLK follows only over a real row while the window is
      // alive, and only with LBS_NOTIFY.
      if (Alive() && row >= 0 && row < Count()) Notify(LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      On_Mouse_Move(lparam);
      return 0;
    case WM_LBUTTONUP:
      On_Button_Up(lparam);
      return 0;
    case WM_CAPTURECHANGED:
      // A dropped list that loses the capture to another window cancels the drop. Otherwise a drag
      // ends, and any change it made is reported.
      if (dropped_ && reinterpret_cast<HWND>(lparam) != hwnd) {
        SendMessage(combo_, kListCancelled, 0, 0);
      } else if (tracking_) {
        tracking_ = false;
        if (changed_) Notify(LBN_SELCHANGE);
        changed_ = false;
      }
      return 0;
    case WM_KEYDOWN:
      On_Key(static_cast<int>(wparam));
      return 0;
    case WM_CHAR:
      On_Char(static_cast<char>(wparam));
      return 0;
    case WM_VSCROLL:
      scroll_.On_Vscroll(wparam);
      return 0;
    case WM_HSCROLL:
      scroll_.On_Hscroll(wparam);
      return 0;
    case WM_MOUSEWHEEL:
      scroll_.On_Wheel(wparam);
      return 0;

    case LB_ADDSTRING:
      // Only LB_ADDSTRING sorts, and only with LBS_SORT. LB_INSERTSTRING always places the item at
      // the given index.
      return Insert(static_cast<WPARAM>(-1), lparam, Style() & LBS_SORT);
    case LB_INSERTSTRING: return Insert(wparam, lparam, false);
    case LB_DELETESTRING: return Delete(wparam);
    case LB_RESETCONTENT:
      Reset();
      return LB_OKAY;
    case LB_GETCOUNT: return Count();
    case LB_GETTEXT: {
      if (!Valid(wparam) || !lparam) return LB_ERR;
      const Item& item = items_[wparam];
      if (!Has_Strings()) {
        // Without strings, the item's data value is copied in place of text, and its size is
        // returned.
        std::memcpy(reinterpret_cast<void*>(lparam), &item.data, sizeof item.data);
        return sizeof item.data;
      }
      // The text is copied with its terminator, so the caller's buffer needs LB_GETTEXTLEN + 1
      // characters.
      std::memcpy(reinterpret_cast<char*>(lparam), item.text.c_str(), item.text.size() + 1);
      return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
      if (!Valid(wparam)) return LB_ERR;
      return Has_Strings() ? static_cast<LRESULT>(items_[wparam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA: return Valid(wparam) ? static_cast<LRESULT>(items_[wparam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(wparam)) return LB_ERR;
      items_[wparam].data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    case LB_FINDSTRING: return Find(wparam, lparam, false);
    case LB_FINDSTRINGEXACT: return Find(wparam, lparam, true);
    case LB_SELECTSTRING: {
      const LRESULT row = Find(wparam, lparam, false);
      if (row == LB_ERR) return LB_ERR;
      // In the multiple modes, only the caret moves and the selection stays.
      if (single) Select_Only(static_cast<int>(row));
      Set_Caret(static_cast<int>(row));
      return row;
    }
    case LB_SETCURSEL:
      if (!single) return LB_ERR;
      if (!Valid(wparam)) {
        // -1 clears the selection but still answers LB_ERR.
        if (wparam == static_cast<WPARAM>(-1)) Select_Only(-1);
        return LB_ERR;
      }
      Select_Only(static_cast<int>(wparam));
      Set_Caret(static_cast<int>(wparam));
      return static_cast<LRESULT>(wparam);
    case LB_GETCURSEL:
      if (single) {
        const int row = Single_Selection();
        return row < 0 ? LB_ERR : row;
      }
      // In the multiple modes, the caret's row is answered in place of a selection.
      return caret_ < 0 ? LB_ERR : caret_;
    case LB_SETSEL:
      if (single) return LB_ERR;
      if (lparam == -1) {
        // For all items, a nonzero wparam selects everything. Zero first selects and then clears
        // everything, leaving nothing selected.
        Select_Range(0, Count() - 1, false);
        if (!wparam) Select_Only(-1);
        return LB_OKAY;
      }
      if (!Valid(static_cast<WPARAM>(lparam))) return LB_ERR;
      // A single row changes without moving the caret and without any notification.
      items_[static_cast<size_t>(lparam)].selected = wparam != 0;
      Repaint();
      return LB_OKAY;
    case LB_GETSEL: return Valid(wparam) ? (items_[wparam].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
      if (single) return LB_ERR;
      return std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; });
    case LB_GETSELITEMS: {
      if (single || !lparam) return LB_ERR;
      int* out = reinterpret_cast<int*>(lparam);
      LRESULT n = 0;
      // Writes at most wparam indices, in ascending order.
      for (int i = 0; i < Count() && static_cast<WPARAM>(n) < wparam; ++i) {
        if (items_[static_cast<size_t>(i)].selected) out[n++] = i;
      }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (single) return LB_ERR;
      int first, last;
      bool on = true;
      if (message == LB_SELITEMRANGE) {
        // The first row is in the low word and the last in the high word, while wparam chooses
        // select or deselect.
        first = LOWORD(static_cast<uintptr_t>(lparam));
        last = HIWORD(static_cast<uintptr_t>(lparam));
        on = wparam != 0;
      } else {
        first = static_cast<int>(wparam);
        last = static_cast<int>(lparam);
        // Reversed ends deselect. wparam 5 with lparam 2 deselects rows 2 through 5.
        if (last < first) {
          std::swap(first, last);
          on = false;
        }
      }
      // The ends are clamped to the list, so an out-of-range end selects only the rows that exist.
      first = std::max(first, 0);
      last = std::min(last, Count() - 1);
      for (int i = first; i <= last; ++i) items_[static_cast<size_t>(i)].selected = on;
      Repaint();
      return LB_OKAY;
    }
    case LB_GETTOPINDEX: return scroll_.Top();
    case LB_SETTOPINDEX:
      if (!Valid(wparam)) return LB_ERR;
      scroll_.Set_Top(static_cast<int>(wparam));
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return scroll_.Row_Height();
    case LB_SETITEMHEIGHT:
      // Heights from 1 to 255 are accepted.
      if (lparam <= 0 || lparam > 255) return LB_ERR;
      scroll_.Set_Row_Height(static_cast<int>(lparam));
      Repaint();
      return LB_OKAY;
    case LB_GETITEMRECT:
      if (!Valid(wparam) || !lparam) return LB_ERR;
      *reinterpret_cast<RECT*>(lparam) = scroll_.Row_Rect(static_cast<int>(wparam));
      return 1;
    case LB_ITEMFROMPOINT: {
      const int row = scroll_.Row_At(GET_Y_LPARAM(lparam));
      const bool outside = !In_Client(hwnd, lparam) || row < 0 || row >= Count();
      const int nearest = std::clamp(row, 0, std::max(0, Count() - 1));
      // The low word is the nearest row, clamped to the list. The high word is 1 when the point is
      // outside the client area or past the rows: below 3 items, the answer is row 2 with 1.
      return MAKELONG(static_cast<WORD>(nearest), outside ? 1 : 0);
    }
    case LB_GETCARETINDEX: return caret_ < 0 ? LB_ERR : caret_;
    case LB_SETCARETINDEX:
      if (!Valid(wparam)) return LB_ERR;
      Set_Caret(static_cast<int>(wparam));
      return LB_OKAY;
    case LB_GETANCHORINDEX: return anchor_ < 0 ? LB_ERR : anchor_;
    case LB_SETANCHORINDEX:
      if (!Valid(wparam)) return LB_ERR;
      // The anchor moves without any change to the selection.
      anchor_ = static_cast<int>(wparam);
      return LB_OKAY;
    case LB_SETTABSTOPS: return TRUE;

    case kListShown:
      // A nonzero wparam means the list has just been shown. The view is recomputed, the selected
      // row scrolled into view, and the capture taken so that clicks outside reach On_Button_Down.
      dropped_ = wparam != 0;
      if (dropped_) {
        scroll_.Set_View();
        scroll_.Ensure_Visible(Single_Selection());
        SetCapture(hwnd);
      } else if (GetCapture() == hwnd) {
        ReleaseCapture();
      }
      return 0;
    case kListDrawField:
      // Used by the combo box to draw its field through Draw_Field.
      Draw_Field(static_cast<int>(wparam), reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
      return 0;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

// The list of a combo box: its creation parameter is the combo box.
class Combo_List : public List_Box {
 public:
  // The combo box's window arrives as the creation parameter.
  Combo_List(HWND hwnd, const CREATESTRUCT& create)
      : List_Box(hwnd, create, static_cast<HWND>(create.lpCreateParams)) {}
};

}  // namespace

LRESULT CALLBACK List_Box_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Every message goes through Procedure<List_Box>.
  return Procedure<List_Box>(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK Combo_List_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Every message goes through Procedure<Combo_List>.
  return Procedure<Combo_List>(hwnd, message, wparam, lparam);
}

}  // namespace controls
