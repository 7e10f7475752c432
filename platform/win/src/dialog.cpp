// Dialogs from templates: the dialog class, creation in dialog units, modal and modeless
// dialogs, and the dialog class's default procedure.

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "dialog_internal.h"
#include "win/headless.h"

using namespace win::detail;

namespace {

// Name of the window property that holds each dialog's Dialog_Info record; Info reads it, and
// DefDlgProc removes it on WM_NCDESTROY.
constexpr const char* kInfoProperty = "QuillexDialogInfo";

void Register_Dialog_Class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
  });
}

const char* Predefined_Class(WORD ordinal) {
  static const char* const kClasses[] = {"Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox"};
  // Ordinals 0x80 to 0x85 map in order onto the six predefined classes, so 0x82 gives "Static";
  // any other ordinal gives null, which makes Create_Controls fail.
  return ordinal >= 0x80 && ordinal <= 0x85 ? kClasses[ordinal - 0x80] : nullptr;
}

// The messages whose answer is the dialog procedure's own result rather than DWLP_MSGRESULT.
bool Answers_Directly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
         message == WM_COMPAREITEM || message == 0x002E /* WM_VKEYTOITEM */ || message == 0x002F /* WM_CHARTOITEM */ ||
         message == 0x0037 /* WM_QUERYDRAGICON */;
}

// Reports through own whether the caller must delete the font; without a template font, or when
// creation fails, the shared default comes back with own false.
HFONT Make_Font(const win::Dialog_Template& t, bool* own) {
  *own = false;
  if (!t.has_font) return Default_Dialog_Font();
  LOGFONTA font{};
  // Points become pixels at 96 per inch, negative to ask for character height: 8 points gives
  // -MulDiv(8, 96, 72) = -11, and a zero point size counts as 8.
  font.lfHeight = -MulDiv(t.point_size ? t.point_size : 8, 96, 72);
  font.lfWeight = t.weight ? t.weight : 400;
  font.lfItalic = t.italic ? 1 : 0;
  std::strncpy(font.lfFaceName, t.face.c_str(), sizeof font.lfFaceName - 1);
  HFONT made = CreateFontIndirectA(&font);
  *own = made != nullptr;
  return made ? made : Default_Dialog_Font();
}

// Where a top-level dialog goes: its template position from the owner's client area (the screen
// for DS_ABSALIGN), or centred on the owner (the screen without one) for DS_CENTER; kept on screen.
POINT Place_Top_Level(HWND owner, DWORD style, POINT position, SIZE size) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  if (style & DS_CENTER) {
    RECT area{0, 0, screen_w, screen_h};
    if (owner) GetWindowRect(GetAncestor(owner, GA_ROOT), &area);
    position = POINT{area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
  } else if (owner && !(style & DS_ABSALIGN)) {
    ClientToScreen(GetAncestor(owner, GA_ROOT), &position);
  }
  // The right and bottom edges are pulled onto the screen first, then the left and top edges win:
  // on a 1024-pixel screen a 300-pixel dialog at x 900 moves to 724, and one wider than the screen
  // goes to 0.
  position.x = std::max<LONG>(0, std::min<LONG>(position.x, screen_w - size.cx));
  position.y = std::max<LONG>(0, std::min<LONG>(position.y, screen_h - size.cy));
  return position;
}

std::string Title_Text(const win::Dialog_Name& title) {
  // A number names a resource (an icon of a static control): "#123" as the platform writes it.
  if (!title.is_number) return title.text;
  std::string name = "#";
  name += std::to_string(title.number);
  return name;
}

// Creates the items as children in template order, which becomes the tab order; fails on an
// unknown class ordinal, or on a control that cannot be created unless the template has
// DS_NOFAILCREATE, in which case that item is skipped.
bool Create_Controls(HWND dialog, HINSTANCE instance, const win::Dialog_Template& t, Dialog_Info* info) {
  for (const win::Dialog_Item_Template& item : t.items) {
    std::string class_name = item.window_class.is_number ? "" : item.window_class.text;
    if (item.window_class.is_number) {
      const char* predefined = Predefined_Class(item.window_class.number);
      if (!predefined) return false;
      class_name = predefined;
    }
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    // Item coordinates are in dialog units, so the dialog's record must already be attached for
    // MapDialogRect to convert them.
    MapDialogRect(dialog, &r);
    const DWORD style = (item.style | WS_CHILD) & ~WS_POPUP;
    // The item's identifier travels in the menu argument, as child windows take it, and its
    // creation data goes in as the creation parameter.
    HWND control = CreateWindowEx(item.ex_style | WS_EX_NOPARENTNOTIFY, class_name.c_str(), Title_Text(item.title).c_str(),
                                  style, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance,
                                  const_cast<BYTE*>(item.creation_data));
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      return false;
    }
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
    // If several items have the default push button style, the last one created becomes the
    // default.
    if (class_name == "Button" && (item.style & kBsTypeMask) == kBsDefPushButton) {
      info->default_id = static_cast<int>(item.id);
      info->looks_default = control;
    }
  }
  return true;
}

// Messages sent while CreateWindowEx runs reach DefDlgProc before the record and the dialog
// procedure are attached, so both are null for them.
HWND Create_Dialog(HINSTANCE instance, const win::Dialog_Template& t, HWND owner, DLGPROC proc, LPARAM param) {
  Register_Dialog_Class();
  auto* info = new Dialog_Info;
  info->font = Make_Font(t, &info->own_font);
  info->base_units = Base_Units(info->font);
  const SIZE units = info->base_units;
  // The dialog stays hidden while its controls are built; Run_Modal or Show_Modeless shows it
  // afterwards.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD ex_style = t.ex_style;
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    // A DS_CONTROL dialog becomes a child without caption whose controls the dialog manager
    // collects into its parent's tab order.
    style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
    ex_style |= WS_EX_CONTROLPARENT;
  }
  // The template gives the client area in dialog units and AdjustWindowRectEx grows it to the full
  // window: with base units 6 by 13, 200 by 80 units give a 300 by 130 pixel client area.
  RECT frame{0, 0, MulDiv(t.cx, units.cx, 4), MulDiv(t.cy, units.cy, 8)};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  POINT position{MulDiv(t.x, units.cx, 4), MulDiv(t.y, units.cy, 8)};
  if (!(style & WS_CHILD)) position = Place_Top_Level(owner, style, position, size);
  const char* class_name = t.window_class.is_number || t.window_class.text.empty() ? WC_DIALOG : t.window_class.text.c_str();
  HWND dialog = CreateWindowEx(ex_style, class_name, t.title.c_str(), style, position.x, position.y, size.cx, size.cy,
                               owner, nullptr, instance, nullptr);
  if (!dialog) {
    if (info->own_font) DeleteObject(info->font);
    delete info;
    return nullptr;
  }
  // The record and the procedure are attached before the dialog procedure gets WM_SETFONT and
  // WM_INITDIALOG and before MapDialogRect needs the base units.
  SetProp(dialog, kInfoProperty, info);
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(info->font), FALSE);
  if (!Create_Controls(dialog, instance, t, info)) {
    // Destruction leads to WM_NCDESTROY, where DefDlgProc frees the record and any font it owns
    // for a window of the dialog class.
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // TRUE from WM_INITDIALOG asks for the focus on the first tab stop; FALSE means the dialog
  // procedure placed it.
  if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(dialog))
    Set_Dialog_Focus(dialog, first);
  // The dialog procedure may have destroyed the dialog while handling WM_INITDIALOG; the caller
  // then gets null.
  return IsWindow(dialog) ? dialog : nullptr;
}

bool Read_Resource_Template(HINSTANCE instance, LPCSTR name, win::Dialog_Template* t) {
  HRSRC found = FindResourceA(instance, name, RT_DIALOG);
  return found && win::Read_Dialog_Template(LockResource(LoadResource(instance, found)), SizeofResource(instance, found), t);
}

bool Read_Trusted_Template(LPCDLGTEMPLATE dialog, win::Dialog_Template* t) {
  // An in-memory template comes with no length, so the bound is large enough that only the
  // template's own counts and terminators end the reading; at half the largest size_t, the
  // reader's alignment step cannot wrap.
  return win::Read_Dialog_Template(dialog, std::numeric_limits<size_t>::max() / 2, t);
}

// A null dialog means creation failed and gives -1; the owner's top-level window is disabled only
// if it was enabled, and only then enabled again.
INT_PTR Run_Modal(HWND dialog, HWND owner) {
  if (!dialog) return -1;
  Dialog_Info* info = Info(dialog);
  HWND owner_root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  const bool disable_owner = owner_root && IsWindowEnabled(owner_root);
  if (disable_owner) EnableWindow(owner_root, FALSE);
  INT_PTR result = info->result;
  // An EndDialog call during WM_INITDIALOG has already set ended and result, so the dialog is
  // never shown and no loop runs.
  if (!info->ended) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    result = win::Run_Modal_Loop(dialog, [dialog](MSG* msg) { return IsDialogMessage(dialog, msg) != FALSE; });
  }
  // The owner comes back before the dialog goes, so that it is the one activated next.
  if (disable_owner) EnableWindow(owner_root, TRUE);
  if (IsWindow(dialog)) {
    if (owner_root && GetActiveWindow() == dialog) SetActiveWindow(owner_root);
    DestroyWindow(dialog);
  }
  return result;
}

HWND Show_Modeless(HWND dialog, const win::Dialog_Template& t) {
  // Create_Dialog builds the window hidden, so the template's WS_VISIBLE is honoured here.
  if (dialog && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

// The brush comes from WM_CTLCOLORDLG sent to the dialog itself, so its procedure can supply one;
// otherwise Default_Handling answers with the 3D face brush, and a null answer also falls back to
// it.
LRESULT Erase_Background(HWND dialog, HDC dc) {
  auto brush = reinterpret_cast<HBRUSH>(SendMessage(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(dialog)));
  RECT client;
  GetClientRect(dialog, &client);
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
  return TRUE;
}

LRESULT Default_Colours(UINT message, HDC dc) {
  // Edit and list box controls take the window colours; every other kind, the dialog included,
  // takes the button face colours.
  const bool white = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(white ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  SetBkColor(dc, GetSysColor(white ? COLOR_WINDOW : COLOR_3DFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(white ? COLOR_WINDOW : COLOR_3DFACE));
}

// default_id changes even when id names no push button, but looks_default moves only to a push
// button.
void Set_Default_Id(HWND dialog, Dialog_Info* info, int id) {
  HWND old_button = GetDlgItem(dialog, info->default_id);
  HWND new_button = GetDlgItem(dialog, id);
  info->default_id = id;
  auto set_type = [](HWND button, DWORD type) {
    const auto style = static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE));
    SendMessage(button, kBmSetStyle, (style & 0xFFFF & ~kBsTypeMask) | type, TRUE);
  };
  auto is_push = [](HWND button) {
    return button && (SendMessage(button, WM_GETDLGCODE, 0, 0) & (kDlgcDefPushButton | kDlgcUndefPushButton));
  };
  if (is_push(old_button) && old_button != new_button) set_type(old_button, kBsPushButton);
  if (is_push(new_button)) {
    set_type(new_button, kBsDefPushButton);
    info->looks_default = new_button;
  }
}

// A non-zero low word of lparam means wparam is the control itself; otherwise a non-zero wparam
// steps back from the focused control and zero steps forward.
void Next_Control(HWND dialog, WPARAM wparam, LPARAM lparam) {
  HWND target;
  if (LOWORD(static_cast<uintptr_t>(lparam))) target = reinterpret_cast<HWND>(wparam);
  else target = GetNextDlgTabItem(dialog, GetFocus(), wparam != 0);
  if (target) Set_Dialog_Focus(dialog, target);
}

LRESULT Default_Handling(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Dialog_Info* info = Info(dialog);
  switch (message) {
    case WM_ERASEBKGND:
      return Erase_Background(dialog, reinterpret_cast<HDC>(wparam));
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return Default_Colours(message, reinterpret_cast<HDC>(wparam));
    case WM_INITDIALOG:
      return TRUE;
    case WM_ACTIVATE:
      if (!info) break;
      // Losing activation saves the focused child for the next activation, which falls through to
      // the focus restoring below.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) info->saved_focus = focus;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS:
      if (!info) break;
      // The saved control is checked again since it may have been destroyed or moved; failing
      // that, the first tab stop gets the focus.
      if (info->saved_focus && IsWindow(info->saved_focus) && IsChild(dialog, info->saved_focus)) {
        SetFocus(info->saved_focus);
      } else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
        Set_Dialog_Focus(dialog, first);
      }
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      // A disabled Cancel button makes closing do nothing; with no Cancel button the posted click
      // carries a null handle.
      if (cancel && !IsWindowEnabled(cancel)) return 0;
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL:
      Next_Control(dialog, wparam, lparam);
      return 0;
    case DM_GETDEFID:
      // DC_HASDEFID goes in the high word and the identifier in the low, which is how
      // Press_Default reads it back.
      return info ? static_cast<LRESULT>(MAKELONG(static_cast<WORD>(info->default_id), DC_HASDEFID)) : 0;
    case DM_SETDEFID:
      if (info) Set_Default_Id(dialog, info, static_cast<int>(wparam));
      return TRUE;
    case WM_GETFONT:
      return info ? reinterpret_cast<LRESULT>(info->font) : 0;
    default:
      break;
  }
  return DefWindowProc(dialog, message, wparam, lparam);
}

}  // namespace

namespace win::detail {

Dialog_Info* Info(HWND dialog) {
  return static_cast<Dialog_Info*>(GetProp(dialog, kInfoProperty));
}

// Caches by face, height, weight and slant; the lock is released while measuring, so two threads
// may measure the same font and store the same units.
SIZE Base_Units(HFONT font) {
  static std::mutex mutex;
  static std::map<std::string, SIZE> known;  // by face, height, weight and slant
  LOGFONTA description{};
  GetObjectA(font, sizeof description, &description);
  const std::string key = std::string(description.lfFaceName) + "/" + std::to_string(description.lfHeight) + "/" +
                          std::to_string(description.lfWeight) + "/" + std::to_string(description.lfItalic);
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = known.find(key);
    if (it != known.end()) return it->second;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32A(dc, kAlphabet, 52, &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  // The width is the extent of the 52 letters over 52, rounded half up: 338 pixels gives (13 + 1)
  // / 2 = 7. Both units are at least 1.
  const SIZE units{std::max<LONG>(1, (extent.cx / 26 + 1) / 2), std::max<LONG>(1, metrics.tmHeight)};
  std::lock_guard<std::mutex> lock(mutex);
  known[key] = units;
  return units;
}

HFONT Default_Dialog_Font() {
  static HFONT font = CreateFontA(-MulDiv(8, 96, 72), 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

}  // namespace win::detail

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  win::Dialog_Template t;
  if (!Read_Resource_Template(instance, name, &t)) return -1;
  return Run_Modal(Create_Dialog(instance, t, owner, proc, param), owner);
}

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param) {
  win::Dialog_Template t;
  if (!Read_Trusted_Template(dialog, &t)) return -1;
  return Run_Modal(Create_Dialog(instance, t, owner, proc, param), owner);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  win::Dialog_Template t;
  if (!Read_Resource_Template(instance, name, &t)) return nullptr;
  return Show_Modeless(Create_Dialog(instance, t, owner, proc, param), t);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param) {
  win::Dialog_Template t;
  if (!Read_Trusted_Template(dialog, &t)) return nullptr;
  return Show_Modeless(Create_Dialog(instance, t, owner, proc, param), t);
}

// Storing the result before ending the loop lets a call made before the loop starts, such as from
// WM_INITDIALOG, still end the dialog.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  Dialog_Info* info = Info(dialog);
  if (!info) return FALSE;
  info->ended = true;
  info->result = result;
  win::End_Modal_Loop(dialog, result);
  return TRUE;
}

// A non-zero answer counts as handled, and WM_INITDIALOG always does, so a FALSE meaning the
// procedure set the focus is not replaced by the default TRUE; other answers come from
// DWLP_MSGRESULT unless Answers_Directly lists the message.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  LRESULT result = 0;
  bool handled = false;
  if (proc) {
    const INT_PTR answer = proc(dialog, message, wparam, lparam);
    handled = answer != 0 || message == WM_INITDIALOG;
    result = Answers_Directly(message) ? answer : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
  }
  if (!handled) result = Default_Handling(dialog, message, wparam, lparam);
  // The record is freed only after the dialog procedure and the default handling have both seen
  // WM_NCDESTROY, and the property goes first so no lookup finds a freed record.
  if (message == WM_NCDESTROY) {
    if (Dialog_Info* info = Info(dialog)) {
      RemoveProp(dialog, kInfoProperty);
      if (info->own_font) DeleteObject(info->font);
      delete info;
    }
  }
  return result;
}

// Converts in place: x values times the width unit over 4, y values times the height unit over 8,
// so with units 6 by 13 the rectangle 0,0,40,16 becomes 0,0,60,26.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  Dialog_Info* info = Info(dialog);
  if (!info || !rect) return FALSE;
  const SIZE u = info->base_units;
  *rect = RECT{MulDiv(rect->left, u.cx, 4), MulDiv(rect->top, u.cy, 8), MulDiv(rect->right, u.cx, 4),
               MulDiv(rect->bottom, u.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  const SIZE u = Base_Units(Default_Dialog_Font());
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(u.cx), static_cast<WORD>(u.cy)));
}
