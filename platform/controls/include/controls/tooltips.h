#pragma once
// Tooltips: a popup that shows a tool's text after the pointer rests over the tool (a window or
// a rectangle of one). Mouse messages reach it through TTM_RELAYEVENT, or by itself for tools
// with TTF_SUBCLASS. Text is fixed, or asked of the tool's owner with TTN_GETDISPINFO when it
// is LPSTR_TEXTCALLBACK.

#include "controls/common.h"

inline constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_NOANIMATE = 0x10;
constexpr DWORD TTS_NOFADE = 0x20;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_RTLREADING = 0x0004;
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;

// The text pointer that asks the owner for the text each time it is shown.
inline LPSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(-1);

struct TOOLINFO {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;      // the window that holds the tool (and gets TTN_GETDISPINFO)
  UINT_PTR uId;   // the tool's number, or the tool window with TTF_IDISHWND
  RECT rect;      // the tool's rectangle in hwnd's client area (not with TTF_IDISHWND)
  HINSTANCE hinst;
  LPSTR lpszText;  // the text, LPSTR_TEXTCALLBACK, or a string resource number with hinst
  LPARAM lParam;
};
using TOOLINFOA = TOOLINFO;
using TTTOOLINFO = TOOLINFO;
using LPTOOLINFO = TOOLINFO*;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

// wParam TRUE to activate.
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
// wParam a TTDT_ value, lParam the time in milliseconds (low word; -1 restores the default).
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
// lParam a MSG of the tool window's mouse message.
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFO = WM_USER + 8;
constexpr UINT TTM_SETTOOLINFO = WM_USER + 9;
constexpr UINT TTM_GETTEXT = WM_USER + 11;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_WINDOWFROMPOINT = WM_USER + 16;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTM_POPUP = WM_USER + 34;

constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 0;
constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
constexpr UINT TTN_SHOW = TTN_FIRST - 1;
constexpr UINT TTN_POP = TTN_FIRST - 2;

// TTN_GETDISPINFO: the owner points lpszText at its text (kept valid until the next request),
// or fills szText, or gives a string resource number with hinst.
struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
using NMTTDISPINFOA = NMTTDISPINFO;
using TOOLTIPTEXT = NMTTDISPINFO;
using LPNMTTDISPINFO = NMTTDISPINFO*;
