#pragma once
// The caret: one per thread, in one window of that thread at a time. It is drawn by inverting
// its rectangle in the window's client area and blinks by a timer on the window system's clock
// (every GetCaretBlinkTime() ms, 530 by default). Painting never loses it: BeginPaint takes it
// off the window and EndPaint puts it back. ShowCaret and HideCaret nest, and a new caret is
// hidden until ShowCaret. These calls run on the caret window's owner thread; the caret goes
// with its window.

#include "win/winuser.h"

// `bitmap` must be null (a solid caret); width 0 is a line one pixel wide.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);  // client coordinates of the caret window
BOOL GetCaretPos(POINT* point);
BOOL ShowCaret(HWND hwnd);  // hwnd null: whatever window has the caret
BOOL HideCaret(HWND hwnd);
BOOL SetCaretBlinkTime(UINT ms);
UINT GetCaretBlinkTime();
