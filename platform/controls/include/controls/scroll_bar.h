#pragma once
// Scroll bar controls: a horizontal or vertical bar as a child window. Like a window's own
// bars, they report to the parent through WM_HSCROLL / WM_VSCROLL (lParam the control) and keep
// a SCROLLINFO (win/winuser.h) that SBM_SETSCROLLINFO and SBM_GETSCROLLINFO reach.

#include "controls/common.h"

inline constexpr const char* WC_SCROLLBAR = "ScrollBar";

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;

// wParam the position, lParam TRUE to repaint; answers the previous position.
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
// wParam minimum, lParam maximum.
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
// wParam and lParam receive minimum and maximum.
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
// wParam TRUE to repaint, lParam the SCROLLINFO; answers the new position.
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
