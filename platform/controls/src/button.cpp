// Buttons: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.

#include <algorithm>

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/button.h"
#include "controls/static.h"

namespace controls {

namespace {

// Runs button windows: push buttons, check boxes, three-state boxes, radio buttons, group boxes
// and owner-drawn buttons. Handle takes every message. A mouse press (captured) or a held space
// key sets pushed_ through Set_Pushed. Release inside the button calls Click, which moves check_
// on for the automatic types, unchecks the automatic radio buttons of the group and sends
// BN_CLICKED. Paint chooses one of four painters by type and style, with the control's font
// selected around it. The state that paints and messages share is check_, pushed_, focused_,
// tracking_, space_down_ and image_ (from BM_SETIMAGE).
constexpr int kBoxSize = 13;  // check box and radio glyphs
constexpr int kBoxGap = 4;    // between the glyph and its text

// The state of one button window. Button_Proc hands every message to Handle through
// Procedure<Button>.
class Button : public Control {
 public:
  Button(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // The bits under BS_TYPEMASK pick the kind of button; painting, Click and WM_GETDLGCODE all
  // branch on this value.
  DWORD Type() const { return Style() & BS_TYPEMASK; }
  bool Is_Check_Type() const {
    const DWORD t = Type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
  }
  bool Is_Radio_Type() const { return Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON; }
  // With BS_PUSHLIKE, check and radio buttons get the push look, and their check state shows as a
  // pressed face through look.checked.
  bool Is_Push_Look() const {
    return Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON ||
           ((Style() & BS_PUSHLIKE) && (Is_Check_Type() || Is_Radio_Type()));
  }
  void Set_Pushed(bool pushed);
  void Set_Check(WPARAM check);
  void Click();
  void Uncheck_Group_Siblings();
  void Paint(HDC dc);
  void Paint_Push(HDC dc, const RECT& client);
  void Paint_Check_Or_Radio(HDC dc, const RECT& client);
  void Paint_Group_Box(HDC dc, const RECT& client);
  void Paint_Owner_Drawn(HDC dc, const RECT& client, UINT action);
  UINT Text_Format(UINT default_horizontal, UINT default_vertical) const;
  // Highlight, focus and double-click notices reach the parent only with BS_NOTIFY. Click sends
  // BN_CLICKED directly, so that notice does not depend on BS_NOTIFY.
  void Notify(WORD code) {
    if (Style() & BS_NOTIFY) Command_Parent(Window(), code);
  }

  // One of BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. Set_Check clamps any larger value to
  // BST_INDETERMINATE.
  WPARAM check_ = BST_UNCHECKED;
  bool pushed_ = false;    // drawn pressed (BST_PUSHED)
  bool focused_ = false;
  bool tracking_ = false;  // the left button went down on it and the mouse is captured
  // Set while the space key is held, so that only the matching WM_KEYUP clicks. WM_KILLFOCUS
  // clears it, so a release after focus moves away does nothing.
  bool space_down_ = false;
  // The bitmap or icon from BM_SETIMAGE. It is drawn only on the push look, and only with
  // BS_BITMAP or BS_ICON.
  HGDIOBJ image_ = nullptr;
};

// BS_CENTER is the left and right bits together, and BS_VCENTER is the top and bottom bits
// together, so each switch sees four cases. For example, BS_RIGHT alone gives DT_RIGHT, and
// neither bit falls back to the caller's default.
UINT Button::Text_Format(UINT default_horizontal, UINT default_vertical) const {
  const DWORD style = Style();
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= default_horizontal;
  }
  switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    case BS_VCENTER: format |= DT_VCENTER; break;
    default: format |= default_vertical;
  }
  return format;
}

// Returns early when nothing changes. Repeated WM_MOUSEMOVE messages therefore neither repaint nor
// send BN_HILITE or BN_UNHILITE again.
void Button::Set_Pushed(bool pushed) {
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  InvalidateRect(Window(), nullptr, FALSE);
  Notify(pushed ? BN_HILITE : BN_UNHILITE);
}

// Only check and radio types keep a check state. Two-state types turn BST_INDETERMINATE into
// BST_CHECKED.
void Button::Set_Check(WPARAM check) {
  if (!Is_Check_Type() && !Is_Radio_Type()) return;
  const DWORD type = Type();
  if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
  check = std::min<WPARAM>(check, BST_INDETERMINATE);
  if (Is_Radio_Type()) {
    // The checked radio button of a group is the one the tab key reaches.
    const LONG style = GetWindowLong(Window(), GWL_STYLE);
    // The tab stop is set before the early return below, so sending BM_SETCHECK with an unchanged
    // value still corrects it.
    SetWindowLong(Window(), GWL_STYLE, check ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP)));
  }
  if (check_ == check) return;
  check_ = check;
  InvalidateRect(Window(), nullptr, FALSE);
}

// The siblings from the group's first window (the nearest one with WS_GROUP at or before this
// one) up to the next WS_GROUP window: automatic radio buttons among them are unchecked.
void Button::Uncheck_Group_Siblings() {
  // Walks back to the nearest window with WS_GROUP. If none is found, the walk stops at the first
  // sibling.
  HWND first = Window();
  while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The next WS_GROUP window begins the next group and ends the walk.
    if (sibling != first && (GetWindowLong(sibling, GWL_STYLE) & WS_GROUP)) break;
    if (sibling == Window()) continue;
    // Any sibling that answers DLGC_RADIOBUTTON counts as a radio button, but only those whose
    // style is BS_AUTORADIOBUTTON are unchecked. Manual radio buttons are left to the parent.
    if (SendMessage(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if ((GetWindowLong(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessage(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// The automatic types change their own state first. BN_CLICKED follows for every type, so the
// parent sees the new state when it reads it.
void Button::Click() {
  switch (Type()) {
    case BS_AUTOCHECKBOX: Set_Check(check_ ? BST_UNCHECKED : BST_CHECKED); break;
    // This cycles 0, 1, 2, 0. For example, an indeterminate box (2) becomes (2 + 1) % 3 = 0,
    // unchecked.
    case BS_AUTO3STATE: Set_Check((check_ + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      Set_Check(BST_CHECKED);
      Uncheck_Group_Siblings();
      break;
    default: break;
  }
  Command_Parent(Window(), BN_CLICKED);
}

// The background comes from the parent's WM_CTLCOLORBTN answer. classic::Push_Button draws the
// frame and returns the content area inside it.
void Button::Paint_Push(HDC dc, const RECT& client) {
  const bool disabled = !IsWindowEnabled(Window());
  HBRUSH background = Parent_Brush(Window(), dc, WM_CTLCOLORBTN);
  FillRect(dc, &client, background);
  classic::Button_Look look;
  look.pressed = pushed_;
  look.checked = check_ != BST_UNCHECKED;
  look.is_default = Type() == BS_DEFPUSHBUTTON;
  look.focused = focused_;
  look.disabled = disabled;
  look.flat = Style() & BS_FLAT;
  RECT content = classic::Push_Button(dc, client, look);
  SetTextColor(dc, classic::Colours().text);
  if ((Style() & BS_BITMAP) && image_) {
    BITMAP info{};
    GetObject(image_, sizeof info, &info);
    // Centres the bitmap in the content area. For example, an 80-pixel-wide area and a 16-pixel
    // bitmap give x = left + 32.
    const int x = content.left + (content.right - content.left - info.bmWidth) / 2;
    const int y = content.top + (content.bottom - content.top - info.bmHeight) / 2;
    DrawState(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image_), 0, x, y, info.bmWidth, info.bmHeight,
              DST_BITMAP | (disabled ? DSS_DISABLED : DSS_NORMAL));
  } else if ((Style() & BS_ICON) && image_) {
    HICON icon = reinterpret_cast<HICON>(image_);
    SIZE size{};
    win::Icon_Size(icon, &size);
    DrawIconEx(dc, content.left + (content.right - content.left - size.cx) / 2,
               content.top + (content.bottom - content.top - size.cy) / 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
  } else {
    RECT text = content;
    // The text keeps 2 pixels from the sides and 1 pixel from the top and bottom of the content
    // area.
    InflateRect(&text, -2, -1);
    classic::Label(dc, Window_Text(Window()), text, Text_Format(DT_CENTER, DT_VCENTER), disabled);
  }
  if (focused_) {
    RECT focus = content;
    if (pushed_ || look.checked) OffsetRect(&focus, -1, -1);
    InflateRect(&focus, -1, -1);
    classic::Focus(dc, focus);
  }
}

// The 13-pixel glyph sits at the left edge, or at the right edge with BS_RIGHTBUTTON. The text
// takes the rest of the width, less a 4-pixel gap.
void Button::Paint_Check_Or_Radio(HDC dc, const RECT& client) {
  const bool disabled = !IsWindowEnabled(Window());
  HBRUSH background = Parent_Brush(Window(), dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, background);
  const bool box_right = Style() & BS_RIGHTBUTTON;
  RECT box{box_right ? client.right - kBoxSize : client.left, client.top, 0, 0};
  box.right = box.left + kBoxSize;
  switch (Style() & BS_VCENTER) {
    case BS_TOP: box.top = client.top; break;
    case BS_BOTTOM: box.top = client.bottom - kBoxSize; break;
    // With neither or both vertical bits set, the glyph is centred. For example, a 20-pixel-high
    // client gives top = 0 + (20 - 13) / 2 = 3.
    default: box.top = client.top + (client.bottom - client.top - kBoxSize) / 2;
  }
  box.bottom = box.top + kBoxSize;
  // A radio glyph shows as checked only for BST_CHECKED. A check box also receives the
  // indeterminate state.
  if (Is_Radio_Type())
    classic::Radio(dc, box, check_ == BST_CHECKED, pushed_, disabled);
  else
    classic::Check_Box(dc, box, static_cast<int>(check_), pushed_, disabled);

  RECT text = client;
  if (box_right)
    text.right -= kBoxSize + kBoxGap;
  else
    text.left += kBoxSize + kBoxGap;
  const std::string label = Window_Text(Window());
  const UINT format = Text_Format(DT_LEFT, DT_VCENTER);
  classic::Label(dc, label, text, format, disabled);
  if (focused_ && !label.empty()) {
    // The focus frame hugs the text.
    RECT measured = text;
    // DT_CALCRECT measures the label without drawing it: the width comes back in measured and the
    // height as the return value.
    const int height = DrawText(dc, label.c_str(), static_cast<int>(label.size()), &measured, format | DT_CALCRECT);
    RECT focus = text;
    const int width = measured.right - measured.left;
    // Places the measured text as the label was aligned. For example, a 100-pixel area, a 40-pixel
    // label and DT_CENTER give left + 30.
    if (format & DT_RIGHT)
      focus.left = focus.right - width;
    else if (format & DT_CENTER)
      focus.left += (text.right - text.left - width) / 2;
    focus.right = focus.left + width;
    if (format & DT_VCENTER)
      focus.top += (text.bottom - text.top - height) / 2;
    else if (format & DT_BOTTOM)
      focus.top = focus.bottom - height;
    focus.bottom = focus.top + height;
    // The frame grows by 1 pixel around the text but is clipped to the client area.
    InflateRect(&focus, 1, 1);
    IntersectRect(&focus, &focus, &client);
    classic::Focus(dc, focus);
  }
}

// Only the frame and the backing behind the title are painted. The rest of the client area keeps
// whatever was beneath it.
void Button::Paint_Group_Box(HDC dc, const RECT& client) {
  const bool disabled = !IsWindowEnabled(Window());
  HBRUSH background = Parent_Brush(Window(), dc, WM_CTLCOLORSTATIC);
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  RECT frame = client;
  // Lowering the frame by half the text height makes the etched line pass through the middle of
  // the title. For example, tmHeight 16 gives top + 8.
  frame.top += metrics.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::string label = Window_Text(Window());
  // Without a title, the etched line stays unbroken.
  if (label.empty()) return;
  RECT text{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
  RECT measured = text;
  DrawText(dc, label.c_str(), static_cast<int>(label.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
  // Painting with the parent's brush, 2 pixels wider than the text on each side, erases the line
  // where the title goes.
  RECT behind{text.left - 2, text.top, std::min(text.right, measured.right) + 2, text.bottom};
  if ((Style() & BS_CENTER) == BS_CENTER || (Style() & BS_CENTER) == BS_RIGHT) {
    const int width = measured.right - measured.left;
    // A right-aligned title ends 8 pixels in from the right. A centred title is centred on
    // client.right, which assumes the client area starts at 0.
    const int left = (Style() & BS_CENTER) == BS_RIGHT ? text.right - width : (client.right - width) / 2;
    behind = RECT{left - 2, text.top, left + width + 2, text.bottom};
    text.left = left;
  }
  FillRect(dc, &behind, background);
  classic::Label(dc, label, text, DT_SINGLELINE | DT_LEFT, disabled);
}

void Button::Paint_Owner_Drawn(HDC dc, const RECT& client, UINT action) {
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(Id());
  item.itemID = 0;
  item.itemAction = action;
  // The pressed look is reported as ODS_SELECTED. ODS_FOCUS and ODS_DISABLED mirror the focus flag
  // and the window's enabled state.
  if (pushed_) item.itemState |= ODS_SELECTED;
  if (focused_) item.itemState |= ODS_FOCUS;
  if (!IsWindowEnabled(Window())) item.itemState |= ODS_DISABLED;
  item.hwndItem = Window();
  item.hDC = dc;
  item.rcItem = client;
  // The parent draws on the control's own context; it gets the control's colours first.
  Parent_Brush(Window(), dc, WM_CTLCOLORBTN);
  SendMessage(Parent(), WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
}

void Button::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  // The old font is put back after painting, so the paint context leaves as it came.
  HGDIOBJ old_font = SelectObject(dc, Font());
  const DWORD type = Type();
  if (type == BS_OWNERDRAW)
    Paint_Owner_Drawn(dc, client, ODA_DRAWENTIRE);
  else if (type == BS_GROUPBOX)
    Paint_Group_Box(dc, client);
  else if (Is_Push_Look())
    Paint_Push(dc, client);
  else
    Paint_Check_Or_Radio(dc, client);
  SelectObject(dc, old_font);
}

LRESULT Button::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    // Dialog navigation, and this file's search for radio siblings, both rely on these codes.
    case WM_GETDLGCODE:
      switch (Type()) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        default: return DLGC_BUTTON;
      }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Claims the erase done. The push, check and radio painters fill their own background, which
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_STYLECHANGED: {
      // DefWindowProc stores the new text or style first; the repaint then shows it. Only
      // WM_SETTEXT passes its result back.
      const LRESULT result = DefWindowProc(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return message == WM_SETTEXT ? result : 0;
    }
    case WM_LBUTTONDBLCLK:
      // Radio and owner-drawn buttons report a double click. Other types treat it as a second
      // press.
      if (Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON || Type() == BS_OWNERDRAW) {
        Notify(BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (Type() == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      SetCapture(hwnd);
      tracking_ = true;
      Set_Pushed(true);
      return 0;
    case WM_MOUSEMOVE:
      // While captured, the pressed look follows whether the pointer is over the button.
      if (tracking_) Set_Pushed(In_Client(hwnd, lparam));
      return 0;
    case WM_LBUTTONUP: {
      if (!tracking_) return 0;
      const bool inside = In_Client(hwnd, lparam);
      // tracking_ is cleared before ReleaseCapture. Any WM_CAPTURECHANGED that this causes then
      // finds nothing to undo.
      tracking_ = false;
      Set_Pushed(false);
      ReleaseCapture();
      if (inside) Click();
      return 0;
    }
    // Losing capture to another window cancels the press without a click.
    case WM_CAPTURECHANGED:
      if (tracking_) {
        tracking_ = false;
        Set_Pushed(false);
      }
      return 0;
    case WM_KEYDOWN:
      // The space key does nothing while a mouse press is tracked. Key repeat leaves the button
      // pressed, because Set_Pushed ignores a repeat.
      if (wparam == VK_SPACE && Type() != BS_GROUPBOX && !tracking_) {
        space_down_ = true;
        Set_Pushed(true);
      }
      return 0;
    case WM_KEYUP:
      // A space release clicks wherever the pointer is.
      if (wparam == VK_SPACE && space_down_) {
        space_down_ = false;
        Set_Pushed(false);
        Click();
      }
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(BN_SETFOCUS);
      // An automatic radio button reached by the keyboard becomes the checked one of its group.
      if (Type() == BS_AUTORADIOBUTTON && !check_ && !(GetKeyState(VK_LBUTTON) & 0x8000)) Click();
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      space_down_ = false;
      // The capture is released only if this window still holds it.
      if (tracking_ && GetCapture() == hwnd) ReleaseCapture();
      Set_Pushed(false);
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(BN_KILLFOCUS);
      return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(check_);
    case BM_SETCHECK:
      Set_Check(wparam);
      return 0;
    case BM_GETSTATE:
      return static_cast<LRESULT>(check_) | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE:
      Set_Pushed(wparam != 0);
      return 0;
    case BM_SETSTYLE: {
      const LONG style = GetWindowLong(hwnd, GWL_STYLE);
      // Only the low word of the style changes. For example, a style of 0x50010000 with wparam
      // BS_AUTOCHECKBOX keeps 0x5001 in the high word.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((static_cast<DWORD>(style) & 0xFFFF0000) | LOWORD(wparam)));
      if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      // A disabled button ignores BM_CLICK. An enabled one clicks without showing a press.
      if (IsWindowEnabled(hwnd)) Click();
      return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
    case BM_SETIMAGE: {
      HGDIOBJ previous = image_;
      // The image is stored whatever its type; the BS_BITMAP or BS_ICON style decides how it is
      // drawn.
      image_ = reinterpret_cast<HGDIOBJ>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// classes.cpp registers this as the window procedure of WC_BUTTON.
LRESULT CALLBACK Button_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Button>(hwnd, message, wparam, lparam);
}

}  // namespace controls
