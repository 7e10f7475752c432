#pragma once
// Scroll bars in a window's non-client area (WS_VSCROLL, WS_HSCROLL) and scrolling a window's
// client area. A window's scroll bars keep a range, a page and a position that only the program
// changes (SetScrollInfo and friends); the user's clicks and drags on them arrive as
// WM_VSCROLL/WM_HSCROLL with the SB_ codes below, and the window moves its position itself.
// Pressing an arrow or the track repeats the step every 50 ms after a first pause of 400 ms
// (on the window system's clock) until the button is released; dragging the thumb reports
// SB_THUMBTRACK with the position under the mouse, then SB_THUMBPOSITION at the release; every
// gesture ends with SB_ENDSCROLL. While a gesture lasts the window has the capture and the
// scroll bar takes the mouse messages and the repeat timer before the window procedure would.
// These calls run on the window's owner thread.

#include "win/winuser.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};

// The position is kept within nMin..nMax - max(nPage - 1, 0). SetScrollInfo returns the new
// position. A new window's bars have the range 0..100, no page and position 0. SB_CTL (scroll
// bar controls) is not handled here: these calls fail for it.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);  // the old position
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
// Adds or removes WS_VSCROLL/WS_HSCROLL (SB_BOTH: both) and lays the frame out again.
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);

// Scrolls the client area's pixels by (dx, dy) within `scroll` (the whole client area when
// null), clipped to `clip`; with SW_INVALIDATE the uncovered part is invalidated (erased too
// with SW_ERASE) and given in *update_rect; with SW_SCROLLCHILDREN the child windows move along.
// Returns SIMPLEREGION, or NULLREGION when nothing was uncovered (0 on failure).
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* update_rect,
                   UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);

