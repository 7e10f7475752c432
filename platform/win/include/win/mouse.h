#pragma once
// Mouse tracking and the wheel. TrackMouseEvent with TME_LEAVE posts WM_MOUSELEAVE once, when
// the mouse leaves the window's client area (at once when it is not over it now); hover
// tracking (TME_HOVER) is not offered: asking for it fails. WM_MOUSEWHEEL goes to the focus
// window (the active window when none has the focus) with the key flags in the low word of
// wParam, the distance in the high word (a multiple of WHEEL_DELTA, positive away from the
// user) and the screen point in lParam; DefWindowProc hands it on to the parent of a child.

#include "win/winuser.h"

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;

BOOL TrackMouseEvent(TRACKMOUSEEVENT* event);

constexpr int WHEEL_DELTA = 120;
inline short GET_WHEEL_DELTA_WPARAM(WPARAM wparam) {
  return static_cast<short>(HIWORD(wparam));
}
