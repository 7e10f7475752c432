// Combo boxes: a selection field (an edit for CBS_DROPDOWN) and a button that drops down a
// list, a popup window of the class ComboLBox that holds the items (list_box.cpp).

#include <algorithm>
#include <string>

#include "classes.h"
#include "classic.h"
#include "combo_list.h"
#include "control.h"
#include "controls/combo_box.h"
#include "controls/edit.h"
#include "controls/list_box.h"

namespace controls {

namespace {

constexpr int kEditId = 1001;  // the edit of a CBS_DROPDOWN box, as the platform numbers it
constexpr int kFieldPadding = 3;  // between the field's edge and its text, top and bottom

// The state of one combo box: it owns the popup list and, for CBS_DROPDOWN and CBS_SIMPLE, a child
// edit, and it forwards most CB_* messages to the list as LB_* messages.
class Combo_Box : public Control {
 public:
  Combo_Box(HWND hwnd, const CREATESTRUCT& create) : Control(hwnd), dropped_height_(create.cy) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // The low two bits of the style choose among CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST.
  DWORD Kind() const { return Style() & 0x3; }
  bool Has_Edit() const { return edit_ != nullptr; }
  // Answers CB_ERR when there is no list, as after WM_DESTROY, so forwarded messages still get an
  // answer then.
  LRESULT List(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return list_ ? SendMessage(list_, message, wparam, lparam) : CB_ERR;
  }
  int Selection() const { return static_cast<int>(List(LB_GETCURSEL)); }
  void Notify(WORD code) { Command_Parent(Window(), code); }
  // The rows Page Up and Page Down move by: a dropped list's page less one.
  int Page_Rows() const {
    // Example: created 150 high with 16-pixel items, 150 / 16 is 9, and less one gives 8 rows; the
    // whole creation height is divided, field included, and the result is at least 1.
    return std::max(1, dropped_height_ / std::max(1, static_cast<int>(List(LB_GETITEMHEIGHT))) - 1);
  }

  bool Create_Parts();
  void Layout();
  RECT Button_Rect() const;
  RECT Field_Rect() const;
  std::string Item_Text(int row) const;
  void Selection_Shown();

  void Drop_Down();
  void Close_Up(bool chosen);
  void Select_By_Key(int row);
  void On_Key(int virtual_key);
  void Paint(HDC dc);

  int dropped_height_;  // the height given at creation: field and dropped list together
  int dropped_width_ = 0;
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  bool dropped_ = false;
  bool focused_ = false;
  int selection_at_drop_ = -1;
};

// Runs at WM_CREATE, where a false answer makes the window's creation fail. The list's LBS_*
// styles mirror the combo box's CBS_* ones.
bool Combo_Box::Create_Parts() {
  HWND hwnd = Window();
  DWORD list_style = WS_POPUP | WS_BORDER;
  const DWORD style = Style();
  if (style & CBS_SORT) list_style |= LBS_SORT;
  if (style & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) list_style |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
  // The list is a popup owned by the combo box's top-level window, so that it shows over the
  // other windows and is not clipped by the combo box's parent.
  list_ = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WC_COMBOLBOX, "", list_style, 0, 0, 10, 10,
                         GetAncestor(hwnd, GA_ROOT), nullptr, nullptr, hwnd);
  if (!list_) return false;
  // If the edit's creation fails, edit_ stays null and the box behaves as a drop-down list.
  if (Kind() == CBS_DROPDOWN || Kind() == CBS_SIMPLE) {
    DWORD edit_style = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (style & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
    edit_ = CreateWindowEx(0, WC_EDIT, "", edit_style, 0, 0, 10, 10, hwnd,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
  }
  Layout();
  return true;
}

// The box itself is as high as its field; the height it was created with is that of the field
// and the dropped list together.
void Combo_Box::Layout() {
  const int item_height = static_cast<int>(List(LB_GETITEMHEIGHT));
  RECT window;
  GetWindowRect(Window(), &window);
  RECT client;
  GetClientRect(Window(), &client);
  // The non-client height, by which the window and client heights differ; example: 16-pixel items
  // and a 4-pixel frame give a box 16 + 6 + 4 = 26 high.
  const int frame = (window.bottom - window.top) - client.bottom;
  const int field_height = item_height + 2 * kFieldPadding + frame;
  // Resizing sends WM_SIZE, which calls Layout again for a box with an edit; by then the height
  // matches, so that nested call does not resize again.
  if (window.bottom - window.top != field_height)
    SetWindowPos(Window(), nullptr, 0, 0, window.right - window.left, field_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (edit_) {
    const RECT field = Field_Rect();
    MoveWindow(edit_, field.left + 1, field.top + 1, field.right - field.left - 2, field.bottom - field.top - 2, TRUE);
    SendMessage(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
}

RECT Combo_Box::Button_Rect() const {
  RECT client;
  GetClientRect(Window(), &client);
  // Two pixels in from the client edge, inside the sunken edge that Paint draws.
  InflateRect(&client, -2, -2);
  // Example: a 120-wide client leaves 2 to 118; with a 17-pixel scroll width the button spans 101
  // to 118 and the field 2 to 101. A narrow box gives the button all of the inner width.
  const int width = std::min(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(client.right - client.left));
  return RECT{client.right - width, client.top, client.right, client.bottom};
}

RECT Combo_Box::Field_Rect() const {
  RECT client;
  GetClientRect(Window(), &client);
  InflateRect(&client, -2, -2);
  client.right = Button_Rect().left;
  return client;
}

std::string Combo_Box::Item_Text(int row) const {
  const LRESULT length = List(LB_GETTEXTLEN, static_cast<WPARAM>(row));
  // A negative answer, LB_ERR for a row out of range, gives empty text.
  if (length < 0) return {};
  // One byte more for the terminating zero that LB_GETTEXT writes, trimmed off afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  List(LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The field shows the list's selection: the edit's text, or the painted field.
void Combo_Box::Selection_Shown() {
  if (edit_) {
    const int row = Selection();
    SetWindowText(edit_, row >= 0 ? Item_Text(row).c_str() : "");
    SendMessage(edit_, EM_SETSEL, 0, -1);
  }
  InvalidateRect(Window(), nullptr, FALSE);
}

void Combo_Box::Drop_Down() {
  if (dropped_ || !list_) return;
  HWND hwnd = Window();
  // Sent first so that the parent may fill the list; the parent may also destroy the box or drop
  // it from inside the notification, hence the checks that follow.
  Notify(CBN_DROPDOWN);
  if (!Alive() || dropped_) return;
  RECT window;
  GetWindowRect(hwnd, &window);
  const int item_height = std::max(1, static_cast<int>(List(LB_GETITEMHEIGHT)));
  const int count = static_cast<int>(List(LB_GETCOUNT));
  const int border = 2 * GetSystemMetrics(SM_CYBORDER);
  const int field_height = window.bottom - window.top;
  // As many rows as the creation height leaves room for, at least one, no more than there are.
  const int room = std::max(item_height, dropped_height_ - field_height - border);
  // Example: created 150 high, a 26-high field and 1-pixel borders leave 122 pixels of room, or 7
  // rows of 16; 3 items give 3 rows and an empty list gives 1 row, so the list is 3 * 16 + 2 = 50
  // high.
  const int rows = std::clamp(count, 1, std::max(1, room / item_height));
  const int width = std::max(dropped_width_, static_cast<int>(window.right - window.left));
  // Kept so that a cancelled close restores it and a chosen one can tell whether the selection
  // changed.
  selection_at_drop_ = Selection();
  dropped_ = true;
  // The list is a popup, so it is placed in screen coordinates right below the box.
  SetWindowPos(list_, HWND_TOP, window.left, window.bottom, width, rows * item_height + border,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SendMessage(list_, kListShown, TRUE, 0);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Combo_Box::Close_Up(bool chosen) {
  if (!dropped_) return;
  // Cleared before anything is sent, so a Close_Up re-entered from the notifications returns at
  // once.
  dropped_ = false;
  SendMessage(list_, kListShown, FALSE, 0);
  ShowWindow(list_, SW_HIDE);
  if (!chosen) List(LB_SETCURSEL, static_cast<WPARAM>(selection_at_drop_));
  Selection_Shown();
  Notify(chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  // The parent may destroy the box while handling a notification, so each later step checks
  // Alive() first.
  if (!Alive()) return;
  Notify(CBN_CLOSEUP);
  if (Alive() && chosen && Selection() != selection_at_drop_) Notify(CBN_SELCHANGE);
}

void Combo_Box::Select_By_Key(int row) {
  const int count = static_cast<int>(List(LB_GETCOUNT));
  // Example with 5 items and row 4 selected: Down asks for 5, which is clamped to 4 and equals the
  // selection, so nothing is sent. Keys change the selection whether the list is shown or not.
  if (count == 0) return;
  row = std::clamp(row, 0, count - 1);
  if (row == Selection()) return;
  List(LB_SETCURSEL, static_cast<WPARAM>(row));
  Selection_Shown();
  Notify(CBN_SELCHANGE);
}

void Combo_Box::On_Key(int virtual_key) {
  const int row = Selection();
  const int count = static_cast<int>(List(LB_GETCOUNT));
  switch (virtual_key) {
    case VK_F4:
      if (dropped_)
        Close_Up(true);
      else
        Drop_Down();
      return;
    case VK_RETURN:
      if (dropped_) Close_Up(true);
      return;
    case VK_ESCAPE:
      if (dropped_) Close_Up(false);
      return;
    case VK_UP:
    case VK_LEFT: Select_By_Key(row < 0 ? 0 : row - 1); return;
    case VK_DOWN:
    case VK_RIGHT: Select_By_Key(row < 0 ? 0 : row + 1); return;
    case VK_HOME: Select_By_Key(0); return;
    // On an empty list count - 1 is -1, but Select_By_Key returns before using it.
    case VK_END: Select_By_Key(count - 1); return;
    case VK_PRIOR: Select_By_Key(row - Page_Rows()); return;
    case VK_NEXT: Select_By_Key(row + Page_Rows()); return;
    default: return;
  }
}

void Combo_Box::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  const bool disabled = !IsWindowEnabled(Window());
  DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  classic::Arrow_Button(dc, Button_Rect(), classic::Arrow::kDown, false, disabled);
  if (edit_) return;
  const RECT field = Field_Rect();
  // Without an edit to draw the field, it is filled here with the parent's WM_CTLCOLOREDIT brush,
  // and the list draws the selected row over it.
  HBRUSH background = Parent_Brush(Window(), dc, WM_CTLCOLOREDIT);
  FillRect(dc, &field, background);
  RECT item = field;
  InflateRect(&item, -1, -1);
  DRAWITEMSTRUCT draw{};
  draw.hDC = dc;
  draw.rcItem = item;
  draw.itemState = ODS_COMBOBOXEDIT;
  // The field is shown selected and focused only while the box has the focus and the list is
  // closed.
  if (focused_ && !dropped_) draw.itemState |= ODS_SELECTED | ODS_FOCUS;
  if (disabled) draw.itemState |= ODS_DISABLED;
  // Selection() may be -1, which the list draws as no row.
  SendMessage(list_, kListDrawField, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(&draw));
}

LRESULT Combo_Box::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case WM_CREATE: return Create_Parts() ? 0 : -1;
    case WM_DESTROY:
      // The list is owned by the top-level window rather than by this box, so it would not be
      // destroyed along with the box.
      if (list_) DestroyWindow(list_);
      list_ = nullptr;
      return 0;
    case WM_SETFONT:
      if (list_) SendMessage(list_, WM_SETFONT, wparam, FALSE);
      Layout();
      return 0;
    case WM_SIZE:
      if (edit_) Layout();
      return 0;
    // While the list is shown, all keys are asked for, so Enter and Esc reach On_Key instead of
    // the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      HGDIOBJ old = SelectObject(dc, Font());
      Paint(dc);
      SelectObject(dc, old);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // The erase is claimed done without drawing; Paint draws the edge, the button and the field.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      if (edit_) EnableWindow(edit_, static_cast<BOOL>(wparam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      if (edit_) SetFocus(edit_);
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wparam);
      // Focus moving to the box's own edit is not a loss of focus for the box.
      if (edit_ && to == edit_) return 0;
      focused_ = false;
      Close_Up(false);
      if (!Alive()) return 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(CBN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Focus goes to the edit when there is one, otherwise to the box; focus that is already in
      // the edit is left alone.
      if (!edit_ || GetFocus() != edit_) SetFocus(edit_ ? edit_ : hwnd);
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const RECT button = Button_Rect();
      // Without an edit, a click anywhere opens or closes the list; with one, only a click on the
      // button does.
      if (!edit_ || PtInRect(&button, p)) {
        if (dropped_)
          Close_Up(true);
        else
          Drop_Down();
      }
      return 0;
    }
    case WM_KEYDOWN:
      On_Key(static_cast<int>(wparam));
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+Down and Alt+Up open or close the list, as F4 does.
      if (wparam == VK_DOWN || wparam == VK_UP) {
        On_Key(VK_F4);
        return 0;
      }
      return DefWindowProc(hwnd, message, wparam, lparam);
    case WM_CHAR: {
      // Only a box without an edit takes characters here, and control characters below space are
      // ignored.
      if (edit_ || static_cast<unsigned char>(wparam) < ' ') return 0;
      const char wanted[2] = {static_cast<char>(wparam), '\0'};
      // LB_FINDSTRING searches from the row after the selection and wraps around, so typing the
      // same letter again steps through the rows that start with it.
      const LRESULT row = List(LB_FINDSTRING, static_cast<WPARAM>(Selection()), reinterpret_cast<LPARAM>(wanted));
      if (row >= 0) Select_By_Key(static_cast<int>(row));
      return 0;
    }
    case WM_COMMAND:
      // The edit's changes, told to the parent as the box's own.
      if (edit_ && reinterpret_cast<HWND>(lparam) == edit_) {
        if (HIWORD(wparam) == EN_CHANGE) Notify(CBN_EDITCHANGE);
        if (HIWORD(wparam) == EN_UPDATE) Notify(CBN_EDITUPDATE);
      }
      return 0;
    case kListChosen:
      Close_Up(true);
      return 0;
    case kListCancelled:
      Close_Up(false);
      return 0;
    case WM_SETTEXT:
      if (edit_) return SendMessage(edit_, WM_SETTEXT, wparam, lparam);
      if (!lparam) return CB_ERR;
      {
        // Without an edit, the text selects the item that matches it exactly, searched from the
        // first; no match answers CB_ERR and leaves the selection as it is.
        const LRESULT row = List(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam);
        if (row < 0) return CB_ERR;
        List(LB_SETCURSEL, static_cast<WPARAM>(row));
        Selection_Shown();
        return TRUE;
      }
    case WM_GETTEXT:
      if (edit_) return SendMessage(edit_, WM_GETTEXT, wparam, lparam);
      // Without an edit, the text is the selected item's text, or empty when nothing is selected.
      return Copy_Text(Selection() >= 0 ? Item_Text(Selection()) : std::string(), wparam, lparam);
    case WM_GETTEXTLENGTH:
      if (edit_) return SendMessage(edit_, WM_GETTEXTLENGTH, 0, 0);
      return Selection() >= 0 ? static_cast<LRESULT>(Item_Text(Selection()).size()) : 0;

    case CB_ADDSTRING: return List(LB_ADDSTRING, wparam, lparam);
    case CB_INSERTSTRING: return List(LB_INSERTSTRING, wparam, lparam);
    case CB_DELETESTRING: {
      const LRESULT result = List(LB_DELETESTRING, wparam, lparam);
      Selection_Shown();
      return result;
    }
    case CB_RESETCONTENT:
      List(LB_RESETCONTENT);
      Selection_Shown();
      return CB_OKAY;
    case CB_GETCOUNT: return List(LB_GETCOUNT);
    case CB_GETCURSEL: return List(LB_GETCURSEL);
    case CB_SETCURSEL: {
      const LRESULT result = List(LB_SETCURSEL, wparam);
      Selection_Shown();
      return result;
    }
    case CB_SELECTSTRING: {
      const LRESULT result = List(LB_SELECTSTRING, wparam, lparam);
      if (result >= 0) Selection_Shown();
      return result;
    }
    case CB_GETLBTEXT: return List(LB_GETTEXT, wparam, lparam);
    case CB_GETLBTEXTLEN: return List(LB_GETTEXTLEN, wparam);
    case CB_FINDSTRING: return List(LB_FINDSTRING, wparam, lparam);
    case CB_FINDSTRINGEXACT: return List(LB_FINDSTRINGEXACT, wparam, lparam);
    case CB_GETITEMDATA: return List(LB_GETITEMDATA, wparam);
    case CB_SETITEMDATA: return List(LB_SETITEMDATA, wparam, lparam);
    case CB_GETTOPINDEX: return List(LB_GETTOPINDEX);
    case CB_SETTOPINDEX: return List(LB_SETTOPINDEX, wparam);
    case CB_GETITEMHEIGHT: return List(LB_GETITEMHEIGHT);
    case CB_SETITEMHEIGHT: {
      // The item height is set with index 0, and the box is laid out again because the field's
      // height follows the item height.
      const LRESULT result = List(LB_SETITEMHEIGHT, 0, lparam);
      if (result != CB_ERR) Layout();
      return result;
    }
    case CB_SHOWDROPDOWN:
      if (wparam)
        Drop_Down();
      else
        Close_Up(false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_;
    case CB_GETDROPPEDCONTROLRECT:
      if (!lparam) return CB_ERR;
      GetWindowRect(list_, reinterpret_cast<RECT*>(lparam));
      return TRUE;
    case CB_SETDROPPEDWIDTH:
      // Negative widths become 0, so only the box's own width counts when dropping.
      dropped_width_ = std::max(0, static_cast<int>(wparam));
      return dropped_width_;
    case CB_GETDROPPEDWIDTH: {
      RECT window;
      GetWindowRect(hwnd, &window);
      return std::max(dropped_width_, static_cast<int>(window.right - window.left));
    }
    case CB_LIMITTEXT: return edit_ ? SendMessage(edit_, EM_LIMITTEXT, wparam, 0) : TRUE;
    case CB_GETEDITSEL: return edit_ ? SendMessage(edit_, EM_GETSEL, wparam, lparam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!edit_) return CB_ERR;
      // The low and high words of lParam are sign-extended, so 0xFFFF passes on as -1; example:
      // lParam 0xFFFF0000 selects from 0 to -1, the whole text.
      SendMessage(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)))),
                  static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam))));
      return TRUE;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// Every combo box message goes through Procedure, which creates and deletes the Combo_Box state
// around Handle.
LRESULT CALLBACK Combo_Box_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Combo_Box>(hwnd, message, wparam, lparam);
}

}  // namespace controls
