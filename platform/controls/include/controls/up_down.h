#pragma once
// Up-down controls: two arrow buttons that step a position within a range, optionally shown in
// a buddy window (an edit) as a whole number. The parent hears of each step first through
// WM_NOTIFY with UDN_DELTAPOS and may change or refuse it.

#include "controls/common.h"

inline constexpr const char* UPDOWN_CLASS = "msctls_updown32";

constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;

constexpr int UD_MAXVAL = 0x7FFF;
constexpr int UD_MINVAL = -UD_MAXVAL;

// lParam MAKELONG(maximum, minimum) as 16-bit numbers.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
// lParam the position (16 bits); answers the previous one.
constexpr UINT UDM_SETPOS = WM_USER + 103;
// Answers MAKELONG(position, error): error is nonzero when the buddy's text is no number.
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
// wParam minimum, lParam maximum (32 bits).
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;

constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;

// UDN_DELTAPOS: the position before the step and the step; the parent may change iDelta, or
// answer nonzero to refuse the step.
struct NMUPDOWN {
  NMHDR hdr;
  int iPos;
  int iDelta;
};
using NM_UPDOWN = NMUPDOWN;

// Creates an up-down control with its buddy, range and position.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int position);
