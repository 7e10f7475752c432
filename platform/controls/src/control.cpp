/*
 * Sends a control's WM_COMMAND and WM_NOTIFY messages to its parent or to any window, picks a
 * background brush through the parent's WM_CTLCOLOR* answer with system-colour defaults, and reads
 * and copies window text. Each helper asks the window for what it needs at every call and keeps no
 * state of its own.
 */
#include "control.h"

namespace controls {

void Command_Parent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT Notify_Window(HWND to, HWND from, UINT code, NMHDR* header) {
  header->hwndFrom = from;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
  header->code = code;
  // The header is filled even when there is no window to send it to; the answer is then 0.
  if (!to) return 0;
  return SendMessage(to, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT Notify_Parent(HWND control, UINT code, NMHDR* header) {
  return Notify_Window(GetParent(control), control, code, header);
}

HBRUSH Parent_Brush(HWND control, HDC dc, UINT ctlcolor_message) {
  HWND parent = GetParent(control);
  if (parent) {
    const LRESULT brush =
        SendMessage(parent, ctlcolor_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    // A zero answer means the parent chose no brush, so the defaults below apply.
    if (brush) return reinterpret_cast<HBRUSH>(brush);
  }
  // The default procedure's choice: window colours for edits and lists, the scroll bar colour
  // for scroll bars, the face otherwise.
  const bool window_colours = ctlcolor_message == WM_CTLCOLOREDIT || ctlcolor_message == WM_CTLCOLORLISTBOX;
  const int background = window_colours                                 ? COLOR_WINDOW
                         : ctlcolor_message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR
                                                                    : COLOR_BTNFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(background));
  return GetSysColorBrush(background);
}

std::string Window_Text(HWND hwnd) {
  std::string text(static_cast<size_t>(GetWindowTextLength(hwnd)), '\0');
  if (!text.empty()) text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), static_cast<int>(text.size()) + 1)));
  return text;
}

bool In_Client(HWND hwnd, LPARAM lparam) {
  RECT client;
  GetClientRect(hwnd, &client);
  // The coordinates are signed 16-bit values, so a captured pointer left of or above the client
  // area gives negative values that fall outside.
  const POINT p{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
  return PtInRect(&client, p);
}

LRESULT Copy_Text(const std::string& text, WPARAM size, LPARAM buffer) {
  char* out = reinterpret_cast<char*>(buffer);
  if (!out || size == 0) return 0;
  // Example: size 4 and the text "hello" copy "hel" and a zero and answer 3; size 0 copies
  // nothing.
  const size_t count = std::min<size_t>(text.size(), size - 1);
  text.copy(out, count);
  out[count] = '\0';
  return static_cast<LRESULT>(count);
}

}  // namespace controls
