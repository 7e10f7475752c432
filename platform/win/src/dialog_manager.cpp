// The dialog's keyboard: tab order, groups, the default push button, Esc and mnemonics.

#include <cctype>
#include <vector>

#include "dialog_internal.h"

using namespace win::detail;

namespace {

// By the control's own style: a dialog not shown yet still has a tab order.
bool Usable(HWND control) {
  const auto style = static_cast<DWORD>(GetWindowLongPtr(control, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in tab order (creation order); the controls of a WS_EX_CONTROLPARENT child
// (a dialog inside the dialog) take its place.
void Collect_Controls(HWND parent, std::vector<HWND>* out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if ((GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(c)) Collect_Controls(c, out);
    else out->push_back(c);
  }
}

LRESULT Dialog_Code(HWND control, MSG* msg = nullptr) {
  return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool Is_Push_Button(LRESULT code) {
  return code & (kDlgcDefPushButton | kDlgcUndefPushButton);
}

void Set_Button_Type(HWND button, DWORD type) {
  const auto style = static_cast<DWORD>(GetWindowLongPtr(button, GWL_STYLE));
  if ((style & kBsTypeMask) != type) SendMessage(button, kBmSetStyle, (style & 0xFFFF & ~kBsTypeMask) | type, TRUE);
}

// The character after a single '&' in a control's text, 0 for none.
char Mnemonic(HWND control) {
  char text[256];
  const int length = GetWindowText(control, text, sizeof text);
  for (int i = 0; i + 1 < length; ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
    ++i;
  }
  return 0;
}

// Acts on the control whose mnemonic is `ch`: a push button is pressed, a check box or radio
// button gets the focus and is pressed, a label gives the focus to the control after it.
bool Do_Mnemonic(HWND dialog, char ch) {
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::vector<HWND> controls;
  Collect_Controls(dialog, &controls);
  for (HWND c : controls) {
    if (!Usable(c) || Mnemonic(c) != wanted) continue;
    const LRESULT code = Dialog_Code(c);
    if (code & kDlgcStatic) {
      HWND next = GetNextDlgTabItem(dialog, c, FALSE);
      if (next) Set_Dialog_Focus(dialog, next);
    } else if (Is_Push_Button(code)) {
      SendMessage(c, kBmClick, 0, 0);
    } else {
      Set_Dialog_Focus(dialog, c);
      if (code & kDlgcButton) SendMessage(c, kBmClick, 0, 0);
    }
    return true;
  }
  return false;
}

// Enter: the focused push button, else the default one.
void Press_Default(HWND dialog) {
  HWND focus = GetFocus();
  int id;
  if (focus && IsChild(dialog, focus) && Is_Push_Button(Dialog_Code(focus))) {
    id = GetDlgCtrlID(focus);
  } else {
    const auto answer = static_cast<uintptr_t>(SendMessage(dialog, DM_GETDEFID, 0, 0));
    id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
  }
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kBnClicked), reinterpret_cast<LPARAM>(button));
}

void Press_Cancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, kBnClicked), reinterpret_cast<LPARAM>(cancel));
}

bool Key_Down(HWND dialog, MSG* msg) {
  const LRESULT code = Dialog_Code(msg->hwnd, msg);
  if (code & kDlgcWantAllKeys) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
    case VK_TAB:
      if (code & kDlgcWantTab) return false;
      SendMessage(dialog, WM_NEXTDLGCTL, shift, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & kDlgcWantArrows) return false;
      HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      if (next && next != msg->hwnd) {
        Set_Dialog_Focus(dialog, next);
        // Moving through radio buttons chooses them, as the mouse would.
        if (Dialog_Code(next) & kDlgcRadioButton) SendMessage(next, kBmClick, 0, 0);
      }
      return true;
    }
    case VK_RETURN:
      Press_Default(dialog);
      return true;
    case VK_ESCAPE:
      Press_Cancel(dialog);
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace win::detail {

void Set_Dialog_Focus(HWND dialog, HWND control) {
  const LRESULT code = Dialog_Code(control);
  if (code & kDlgcHasSetSel) SendMessage(control, kEmSetSel, 0, -1);
  Dialog_Info* info = Info(dialog);
  if (info) {
    // A focused push button is the one Enter presses and is drawn so; elsewhere the dialog's
    // default button is.
    HWND wanted = Is_Push_Button(code) ? control : GetDlgItem(dialog, info->default_id);
    if (wanted && !Is_Push_Button(Dialog_Code(wanted))) wanted = nullptr;
    if (info->looks_default != wanted) {
      if (info->looks_default && IsWindow(info->looks_default)) Set_Button_Type(info->looks_default, kBsPushButton);
      if (wanted) Set_Button_Type(wanted, kBsDefPushButton);
      info->looks_default = wanted;
    }
    info->saved_focus = control;
  }
  SetFocus(control);
}

}  // namespace win::detail

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls;
  Collect_Controls(dialog, &controls);
  const int count = static_cast<int>(controls.size());
  int at = -1;
  for (int i = 0; i < count; ++i)
    if (controls[i] == control) at = i;
  if (at < 0) at = previous ? 0 : count - 1;  // from nowhere: the first (or last) tab stop
  for (int step = 1; step <= count; ++step) {
    HWND c = controls[((at + (previous ? -step : step)) % count + count) % count];
    if (Usable(c) && (GetWindowLongPtr(c, GWL_STYLE) & WS_TABSTOP)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!control || !IsChild(dialog, control)) return GetNextDlgTabItem(dialog, nullptr, previous);
  // The group: from the control with WS_GROUP at or before this one, to the one before the next WS_GROUP.
  HWND parent = GetParent(control);
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  const int count = static_cast<int>(siblings.size());
  int at = 0;
  while (siblings[at] != control) ++at;
  auto starts_group = [&](int i) { return (GetWindowLongPtr(siblings[i], GWL_STYLE) & WS_GROUP) != 0; };
  int first = at;
  while (first > 0 && !starts_group(first)) --first;
  int last = at;
  while (last + 1 < count && !starts_group(last + 1)) ++last;
  const int size = last - first + 1;
  for (int step = 1; step <= size; ++step) {
    HWND c = siblings[first + ((at - first + (previous ? -step : step)) % size + size) % size];
    if (Usable(c)) return c;
  }
  return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!dialog || !msg || !msg->hwnd || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return FALSE;
  bool done = false;
  if (msg->message == WM_KEYDOWN) {
    done = Key_Down(dialog, msg);
  } else if (msg->message == WM_SYSCHAR) {
    done = Do_Mnemonic(dialog, static_cast<char>(msg->wParam));
  } else if (msg->message == WM_CHAR && !(Dialog_Code(msg->hwnd, msg) & (kDlgcWantChars | kDlgcWantAllKeys))) {
    // A control that takes no characters lets a plain key act as a mnemonic.
    done = Do_Mnemonic(dialog, static_cast<char>(msg->wParam)) || msg->wParam == '\t' || msg->wParam == '\r' ||
           msg->wParam == 0x1B;
  }
  if (!done) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return TRUE;
}
