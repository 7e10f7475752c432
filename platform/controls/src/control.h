#pragma once
// What every control's implementation shares: its C++ state object, reached through the
// window's extra bytes, and the messages it sends its parent.
//
// A control's state is created at WM_NCCREATE and deleted at WM_NCDESTROY. A control that
// notifies its parent may be destroyed by the parent before the notification returns; the state
// then lives on until the outermost message of the control returns, so code after a
// notification may still read its members (but must not assume the window exists: Alive()).

#include <string>

#include "classic.h"
#include "controls/common.h"
#include "gdi/wingdi.h"
#include "win/winuser.h"

namespace controls {

// Every control class reserves these extra bytes; the first pointer is the state.
constexpr int kStateOffset = 0;
constexpr int kExtraBytes = static_cast<int>(sizeof(void*));

class Control {
 public:
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  HWND Window() const { return hwnd_; }
  bool Alive() const { return !destroyed_; }
  DWORD Style() const { return static_cast<DWORD>(GetWindowLong(hwnd_, GWL_STYLE)); }
  int Id() const { return GetDlgCtrlID(hwnd_); }
  HWND Parent() const { return GetParent(hwnd_); }

  // The font from WM_SETFONT, or the default GUI font.
  HFONT Font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

 private:
  template <class T>
  friend LRESULT CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);

  HWND hwnd_;
  HFONT font_ = nullptr;
  int depth_ = 0;  // messages of this control being handled
  bool destroyed_ = false;
};

template <class T>
T* State_Of(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, kStateOffset));
}

// The window procedure of a control whose state is T, which has a constructor
// T(HWND, const CREATESTRUCT&) and LRESULT Handle(UINT, WPARAM, LPARAM). Messages before
// WM_NCCREATE and after WM_NCDESTROY go to DefWindowProc. WM_GETFONT is answered here; WM_SETFONT
// is kept here (repainting when asked) and then handed on, for controls that measure text.
template <class T>
LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE && !State_Of<T>(hwnd)) {
    auto* created = new T(hwnd, *reinterpret_cast<const CREATESTRUCT*>(lparam));
    SetWindowLongPtr(hwnd, kStateOffset, reinterpret_cast<LONG_PTR>(created));
  }
  T* state = State_Of<T>(hwnd);
  if (!state) return DefWindowProc(hwnd, message, wparam, lparam);
  Control& control = *state;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, kStateOffset, 0);
    control.destroyed_ = true;
  }
  if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(control.font_);
  if (message == WM_SETFONT) {
    control.font_ = reinterpret_cast<HFONT>(wparam);
    if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (message == WM_SYSCOLORCHANGE) {
    classic::Refresh_Palette();
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  ++control.depth_;
  const LRESULT result = state->Handle(message, wparam, lparam);
  if (--control.depth_ == 0 && control.destroyed_) delete state;
  return result;
}

// WM_COMMAND to the parent with the control's identifier and the notification code.
void Command_Parent(HWND control, WORD code);
// WM_NOTIFY to the parent: fills the header (sender, identifier, code) and sends it.
LRESULT Notify_Parent(HWND control, UINT code, NMHDR* header);
// WM_NOTIFY to any window, as tooltips send to the windows holding their tools.
LRESULT Notify_Window(HWND to, HWND from, UINT code, NMHDR* header);

// The brush the parent chooses for the control's background through WM_CTLCOLOR* (it may set
// the DC's colours too); the default procedure's brush when the parent has none.
HBRUSH Parent_Brush(HWND control, HDC dc, UINT ctlcolor_message);

// The window's text, whole.
std::string Window_Text(HWND hwnd);

// Whether a mouse position in lParam lies in the client area.
bool In_Client(HWND hwnd, LPARAM lparam);

// Text in WM_GETTEXT's way: copies at most size - 1 characters and a zero; answers the count.
LRESULT Copy_Text(const std::string& text, WPARAM size, LPARAM buffer);

}  // namespace controls
