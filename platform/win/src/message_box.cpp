// Message boxes: modal dialogs with an icon, the text wrapped to half the screen's width and a row
// of buttons. The buttons are the controls library's "Button" when it is loaded (it registers the
// class); the window system cannot depend on that library, so without it the box uses a small push
// button of its own.

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/codepage.h"
#include "dialog_internal.h"
#include "system/module.h"
#include "win/presenter.h"
#include "win/resources.h"

using namespace win::detail;

namespace {

// The name of the window property that holds the Box pointer, so Get_Message_Box_Details can find
// a box's state from its dialog handle.
constexpr const char* kBoxProperty = "QuillexMessageBox";
// This class is registered only by Button_Class, and only when no "Button" class exists.
constexpr const char* kOwnButtonClass = "QuillexBoxButton";
// Client-area pixels; for example, three buttons take 3 * 75 + 2 * 6 = 237 pixels across.
constexpr int kMargin = 11, kGap = 6, kButtonWidth = 75, kButtonHeight = 23, kIconSize = 32;

// The state of one box lives on MessageBox's stack for the whole modal loop; the dialog reaches it
// through the property that WM_INITDIALOG sets.
struct Box {
  win::Message_Box_Details details;
  // Button ids in left-to-right order, which is also the set of answers WM_COMMAND accepts;
  // Buttons_Of never makes it empty.
  std::vector<int> buttons;
  int escape_answer = 0;  // what Esc and the close box answer, 0 for nothing
  HICON icon = nullptr;
  // Set by Lay_Out and read by Paint, in client coordinates.
  RECT text_rect{};
};

// Every id that is not listed gets "&No"; the ampersand marks the mnemonic letter.
const char* Button_Text(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    default: return "&No";
  }
}

// Any type value not listed, MB_OK among them, gives a single OK button, so the list always has at
// least one entry.
std::vector<int> Buttons_Of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// A null result means no icon, and Lay_Out then leaves no icon column.
LPCSTR Icon_Of(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// --- the box's own push button, for processes without the controls library ------------------
struct Own_Button {
  // Set by WM_SETFONT; while it is null, painting uses the default dialog font.
  HFONT font = nullptr;
  bool pressed = false;
};

// Draws the face, then a black frame inset by one pixel for the default push button, then a raised
// or sunken edge. It then draws the label, moved one pixel down and right while pressed, and a
// focus rectangle four pixels inside.
void Paint_Own_Button(HWND button, Own_Button* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  RECT r;
  GetClientRect(button, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  const bool is_default = (GetWindowLongPtr(button, GWL_STYLE) & kBsTypeMask) == kBsDefPushButton;
  if (is_default) {
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
  }
  RECT edge = r;
  DrawEdge(dc, &edge, state->pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // GetWindowText fills at most 31 characters and a terminator.
  char text[32];
  GetWindowText(button, text, sizeof text);
  HGDIOBJ old = SelectObject(dc, state->font ? state->font : Default_Dialog_Font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(button) ? COLOR_BTNTEXT : COLOR_3DSHADOW));
  RECT label = r;
  if (state->pressed) OffsetRect(&label, 1, 1);
  DrawText(dc, text, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  if (GetFocus() == button) {
    InflateRect(&r, -4, -4);
    DrawFocusRect(dc, &r);
  }
  EndPaint(button, &paint);
}

// Notifies the parent as a push button does, with the control id in the low word and the clicked
// code in the high word, so Box_Proc treats this button and the library's button alike.
void Click(HWND button) {
  SendMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), kBnClicked),
              reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK Own_Button_Proc(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer lives in the window's first extra slot; WM_CREATE fills it and WM_NCDESTROY frees
  // it and clears it.
  auto* state = reinterpret_cast<Own_Button*>(GetWindowLongPtr(button, 0));
  switch (message) {
    case WM_CREATE:
      SetWindowLongPtr(button, 0, reinterpret_cast<LONG_PTR>(new Own_Button));
      return 0;
    case WM_NCDESTROY:
      delete state;
      SetWindowLongPtr(button, 0, 0);
      break;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETDLGCODE:
      // The dialog manager reads these codes to tell a push button, and whether it is the default
      // one.
      return kDlgcButton | ((GetWindowLongPtr(button, GWL_STYLE) & kBsTypeMask) == kBsDefPushButton ? kDlgcDefPushButton
                                                                                                     : kDlgcUndefPushButton);
    case kBmSetStyle:
      // Only the low word, the button-type bits, is replaced; the WS_ flags in the high word are
      // kept.
      SetWindowLongPtr(button, GWL_STYLE, (GetWindowLongPtr(button, GWL_STYLE) & ~0xFFFF) | (wparam & 0xFFFF));
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case kBmClick:
      Click(button);
      return 0;
    case WM_LBUTTONDOWN:
      // Capture lets the button see the release even when it happens outside; a click counts only
      // if the release is inside the client rectangle.
      SetCapture(button);
      SetFocus(button);
      state->pressed = true;
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP: {
      // A release with no press begun here is ignored.
      if (GetCapture() != button) return 0;
      ReleaseCapture();
      state->pressed = false;
      InvalidateRect(button, nullptr, TRUE);
      RECT r;
      GetClientRect(button, &r);
      if (PtInRect(&r, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)})) Click(button);
      return 0;
    }
    case WM_KEYUP:
      if (wparam == VK_SPACE) Click(button);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(button, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint_Own_Button(button, state);
      return 0;
    // Skips erasing, because Paint_Own_Button fills the whole client area itself.
    case WM_ERASEBKGND:
      return TRUE;
    default:
      break;
  }
  return DefWindowProc(button, message, wparam, lparam);
}

// Uses the library's class when GetClassInfo finds it. Otherwise it registers the own class once
// per process; call_once guards concurrent first calls. The extra bytes hold the Own_Button
// pointer.
const char* Button_Class() {
  WNDCLASS wc{};
  if (GetClassInfo(nullptr, "Button", &wc)) return "Button";
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS own{};
    own.style = CS_GLOBALCLASS;
    own.lpfnWndProc = &Own_Button_Proc;
    own.cbWndExtra = sizeof(LONG_PTR);
    own.hCursor = LoadCursor(nullptr, IDC_ARROW);
    own.lpszClassName = kOwnButtonClass;
    RegisterClass(&own);
  });
  return kOwnButtonClass;
}

// --- the box ----------------------------------------------------------------------------------
void Lay_Out(HWND dialog, Box* box) {
  // Measures with the dialog's font, wrapping at half the screen width; DT_CALCRECT sets
  // text.bottom to the wrapped height and text.right to the widest line.
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
  RECT text{0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
  DrawText(dc, box->details.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);

  const int icon_width = box->icon ? kIconSize + kMargin : 0;
  // The text block is at least as tall as the icon, and shorter text is centred against it through
  // text_top.
  const int text_height = std::max<int>(text.bottom, box->icon ? kIconSize : 0);
  const int count = static_cast<int>(box->buttons.size());
  const int buttons_width = count * kButtonWidth + (count - 1) * kGap;
  // For example, with an icon, text 200 wide and two buttons: max(22 + 43 + 200, 22 + 156) = 265.
  const int client_width = std::max<int>(kMargin * 2 + icon_width + text.right, kMargin * 2 + buttons_width);
  const int client_height = kMargin + text_height + kMargin + kButtonHeight + kMargin;
  const int text_top = kMargin + (text_height - text.bottom) / 2;
  box->text_rect = RECT{kMargin + icon_width, text_top, kMargin + icon_width + text.right, text_top + text.bottom};

  RECT frame{0, 0, client_width, client_height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtr(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The box is centred over the owner's top-level window, or else over the screen, and clamped at
  // 0 so its top-left corner stays on screen.
  if (box->details.owner) GetWindowRect(GetAncestor(box->details.owner, GA_ROOT), &area);
  const int x = std::max<int>(0, area.left + (area.right - area.left - width) / 2);
  const int y = std::max<int>(0, area.top + (area.bottom - area.top - height) / 2);
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  const char* button_class = Button_Class();
  const HFONT font = reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
  // MB_DEFBUTTONn flags shifted down give a zero-based index, so MB_DEFBUTTON2 gives 1; an index
  // past the last button falls back to the first.
  UINT default_index = (box->details.type & MB_DEFMASK) >> 8;
  if (default_index >= box->buttons.size()) default_index = 0;
  int left = (client_width - buttons_width) / 2;
  const int top = client_height - kMargin - kButtonHeight;
  for (size_t i = 0; i < box->buttons.size(); ++i) {
    // WS_GROUP on the first button only makes the whole row one group.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                        (i == default_index ? kBsDefPushButton : kBsPushButton);
    // The control id is the answer id, so a WM_COMMAND carries the answer directly.
    HWND button = CreateWindowEx(0, button_class, Button_Text(box->buttons[i]), style, left, top, kButtonWidth,
                                 kButtonHeight, dialog, reinterpret_cast<HMENU>(static_cast<intptr_t>(box->buttons[i])),
                                 nullptr, nullptr);
    SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    left += kButtonWidth + kGap;
  }
  const int default_id = box->buttons[default_index];
  // With TRUE in lparam, WM_NEXTDLGCTL focuses the given handle; this is why WM_INITDIALOG returns
  // FALSE.
  SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(default_id), 0);
  SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, default_id)), TRUE);
}

// Buttons paint themselves. DrawText uses Lay_Out's flags without DT_CALCRECT, so the wrapping
// matches the measurement.
void Paint(HWND dialog, const Box* box) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  if (box->icon) DrawIcon(dc, kMargin, kMargin, box->icon);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT text = box->text_rect;
  DrawText(dc, box->details.text.c_str(), -1, &text, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  EndPaint(dialog, &paint);
}

INT_PTR CALLBACK Box_Proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG stores the pointer it receives in lparam.
  auto* box = static_cast<Box*>(GetProp(dialog, kBoxProperty));
  switch (message) {
    case WM_INITDIALOG:
      box = reinterpret_cast<Box*>(lparam);
      SetProp(dialog, kBoxProperty, box);
      Lay_Out(dialog, box);
      return FALSE;  // the focus is on the default button
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      // Esc and the close box come as IDCANCEL; a box without a way to decline ignores them.
      if (id == IDCANCEL) id = box->escape_answer;
      // An id that is not one of the box's buttons, or a zero escape answer, leaves the box open.
      if (id && std::find(box->buttons.begin(), box->buttons.end(), id) != box->buttons.end()) EndDialog(dialog, id);
      return TRUE;
    }
    case WM_PAINT:
      Paint(dialog, box);
      return TRUE;
    case WM_NCDESTROY:
      // Once removed, Get_Message_Box_Details reports false for this window.
      RemoveProp(dialog, kBoxProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

// A DLGTEMPLATEEX without items: the box lays itself out when it starts.
std::vector<BYTE> Box_Template(const std::string& caption) {
  std::vector<BYTE> t;
  // Each word is written low byte first.
  auto word = [&](WORD w) {
    t.push_back(static_cast<BYTE>(w));
    t.push_back(static_cast<BYTE>(w >> 8));
  };
  auto dword = [&](DWORD d) {
    word(static_cast<WORD>(d));
    word(static_cast<WORD>(d >> 16));
  };
  auto text = [&](const std::string& ansi) {
    // Strings are converted from the ANSI code page to UTF-16, each ending with a zero word.
    for (char16_t c : base::Ansi_To_Utf16(ansi)) word(c);
    word(0);
  };
  word(1);
  word(0xFFFF);
  dword(0);
  dword(0);
  // DS_SETFONT makes the dialog read the point size, weight, italic flag, character set and face
  // name that follow the caption.
  dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
  for (int i = 0; i < 5; ++i) word(0);  // no items; position and size come later
  word(0);                              // no menu
  word(0);                              // the dialog class
  text(caption);
  word(8);
  word(400);
  t.push_back(0);
  t.push_back(1);
  text("MS Sans Serif");
  return t;
}

}  // namespace

namespace win {

// This matches Lay_Out's choice of default, and index 0 always exists.
int Default_Message_Box_Answer(UINT type) {
  const std::vector<int> buttons = Buttons_Of(type);
  const UINT which = (type & MB_DEFMASK) >> 8;
  return buttons[which < buttons.size() ? which : 0];
}

// Succeeds only while a box is open on that window; details may be null to just test for one.
bool Get_Message_Box_Details(HWND box, Message_Box_Details* details) {
  auto* found = static_cast<Box*>(GetProp(box, kBoxProperty));
  if (!found) return false;
  if (details) *details = found->details;
  return true;
}

}  // namespace win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // Without a presenter nobody can see the box: it answers with its default button at once.
  if (!win::Installed_Presenter()) return win::Default_Message_Box_Answer(type);
  Box box;
  box.details = win::Message_Box_Details{owner, text ? text : "", type};
  box.buttons = Buttons_Of(type);
  const bool has_cancel = std::find(box.buttons.begin(), box.buttons.end(), IDCANCEL) != box.buttons.end();
  // Esc answers Cancel when there is one and OK when OK is the only button; Yes/No and
  // Abort/Retry/Ignore boxes get 0 and ignore it.
  box.escape_answer = has_cancel ? IDCANCEL : (box.buttons.size() == 1 ? IDOK : 0);
  if (LPCSTR icon = Icon_Of(type)) box.icon = LoadIcon(nullptr, icon);
  // The template and the box outlive DialogBoxIndirectParam, which runs the whole modal loop
  // inside this call.
  const std::vector<BYTE> dialog = Box_Template(caption ? caption : "Error");
  const INT_PTR answer = DialogBoxIndirectParam(sys::Module_Of_Address(reinterpret_cast<const void*>(&Box_Proc)),
                                                reinterpret_cast<LPCDLGTEMPLATE>(dialog.data()), owner, &Box_Proc,
                                                reinterpret_cast<LPARAM>(&box));
  // A result of zero or less, such as a failure, becomes 0.
  return answer > 0 ? static_cast<int>(answer) : 0;
}
