// The caret: a rectangle inverted in its window, blinking by a timer of that window.

#include "win/caret.h"

#include <atomic>

#include "gdi/wingdi.h"
#include "internal.h"

namespace win::detail {
namespace {

constexpr UINT_PTR kBlinkTimer = 0xFFF1;  // a window's own timers use small numbers
std::atomic<UINT> g_blink_ms{530};

struct Caret {
  HWND hwnd = nullptr;
  int width = 0;
  int height = 0;
  POINT pos{};
  int hidden = 1;        // ShowCaret/HideCaret nesting: shown at 0
  bool drawn = false;    // the rectangle is inverted on the window now
  bool painting = false;  // taken off for BeginPaint, to be put back at EndPaint
};
thread_local Caret t_caret;

void Invert() {
  Caret& c = t_caret;
  HDC dc = GetDC(c.hwnd);
  if (!dc) return;
  RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
  InvertRect(dc, &r);
  ReleaseDC(c.hwnd, dc);
}

void Set_Drawn(bool drawn) {
  if (t_caret.drawn == drawn) return;
  Invert();
  t_caret.drawn = drawn;
}

// Shows the caret at once and restarts the blink, as after a move.
void Restart_Blink() {
  if (t_caret.hidden > 0) return;
  Set_Drawn(true);
  SetTimer(t_caret.hwnd, kBlinkTimer, g_blink_ms, nullptr);
}

bool Owns(HWND hwnd) {
  return t_caret.hwnd && (!hwnd || hwnd == t_caret.hwnd);
}

}  // namespace

bool Caret_Message(const MSG& msg) {
  if (msg.message != WM_TIMER || msg.wParam != kBlinkTimer || msg.hwnd != t_caret.hwnd || !msg.hwnd) return false;
  if (t_caret.hidden == 0 && !t_caret.painting) Set_Drawn(!t_caret.drawn);
  return true;
}

void Caret_Before_Paint(HWND hwnd) {
  if (t_caret.hwnd != hwnd || !t_caret.drawn) return;
  Set_Drawn(false);
  t_caret.painting = true;
}

void Caret_After_Paint(HWND hwnd) {
  if (t_caret.hwnd != hwnd || !t_caret.painting) return;
  t_caret.painting = false;
  if (t_caret.hidden == 0) Set_Drawn(true);
}

void Caret_Window_Destroyed(HWND hwnd) {
  if (t_caret.hwnd == hwnd) t_caret = Caret{};
}

}  // namespace win::detail

using namespace win::detail;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (bitmap || !IsWindow(hwnd) || GetWindowThreadProcessId(hwnd, nullptr) != win::Current_Thread_Id()) return FALSE;
  DestroyCaret();
  t_caret.hwnd = hwnd;
  t_caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  t_caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  if (!t_caret.hwnd) return FALSE;
  if (IsWindow(t_caret.hwnd)) {
    Set_Drawn(false);
    KillTimer(t_caret.hwnd, kBlinkTimer);
  }
  t_caret = Caret{};
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!t_caret.hwnd) return FALSE;
  Set_Drawn(false);
  t_caret.pos = POINT{x, y};
  Restart_Blink();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point || !t_caret.hwnd) return FALSE;
  *point = t_caret.pos;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!Owns(hwnd) || t_caret.hidden == 0) return FALSE;
  if (--t_caret.hidden == 0) Restart_Blink();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!Owns(hwnd)) return FALSE;
  if (t_caret.hidden++ == 0) {
    Set_Drawn(false);
    KillTimer(t_caret.hwnd, kBlinkTimer);
  }
  return TRUE;
}

BOOL SetCaretBlinkTime(UINT ms) {
  if (ms == 0) return FALSE;
  g_blink_ms = ms;
  return TRUE;
}

UINT GetCaretBlinkTime() {
  return g_blink_ms;
}
