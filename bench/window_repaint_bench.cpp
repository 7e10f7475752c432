// Full repaint of an 800 x 600 window through the window system: InvalidateRect and
// UpdateWindow, WM_ERASEBKGND with the class brush, then WM_PAINT drawing 200 lines of text in
// two fonts with BeginPaint's device context. A second run has the same text spread over 20
// child windows (10 lines each), so each frame also walks the children. Prints frames per second.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/wingdi.h"
#include "text_lines.h"
#include "win/headless.h"
#include "win/winuser.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLines = 200;

// The lines and both fonts are shared by the two window procedures and are set in main before any
// window exists, so every WM_PAINT finds them ready.
std::vector<std::string> g_lines;
HFONT g_normal, g_bold;

// Paints lines [first, first + count) in one or two columns of the window's client area.
void Paint_Lines(HWND hwnd, int first, int count, int columns) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 64));
  HGDIOBJ old = SelectObject(dc, g_normal);
  // count must be a non-zero multiple of columns, or per_column is zero and the division below
  // fails. For the page, 200 lines in 2 columns give 100 rows of 400 pixels width at 6 pixel steps
  // (600 / 100); for a pane, 10 lines in 1 column of a 60 pixel high client area also step 6
  // pixels.
  int per_column = count / columns, width = client.right / columns, height = client.bottom;
  for (int i = 0; i < count; ++i) {
    int column = i / per_column, row = i % per_column;
    // Bold is chosen by the line's overall index, not by i, so the same lines are bold in the
    // single page and in the panes.
    SelectObject(dc, (first + i) % 10 == 0 ? g_bold : g_normal);
    RECT rect{4 + column * width, row * height / per_column, (column + 1) * width - 4, height};
    DrawText(dc, g_lines[static_cast<size_t>(first + i)].c_str(), -1, &rect,
             DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The previous font goes back into the device context before EndPaint releases it.
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK Page_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    Paint_Lines(hwnd, 0, kLines, 2);
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK Pane_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    Paint_Lines(hwnd, GetDlgCtrlID(hwnd) * 10, 10, 1);
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

void Measure(const char* what, HWND hwnd) {
  using Clock = std::chrono::steady_clock;
  auto repaint = [&] {
    // Invalidating with erase TRUE makes UpdateWindow send WM_ERASEBKGND, handled by DefWindowProc
    // with the class brush, and then WM_PAINT before it returns, so one call is one whole frame.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  };
  // The first frame is timed on its own, as in the memory bitmap benchmark.
  auto first_start = Clock::now();
  repaint();
  double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - first_start).count();
  int frames = 0;
  auto start = Clock::now();
  double seconds = 0;
  // The loop ends only when both limits are met: at least two seconds and at least ten frames.
  while (seconds < 2.0 || frames < 10) {
    repaint();
    ++frames;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%s\n  first frame: %.2f ms\n  %d frames in %.2f s = %.1f frames per second (%.2f ms per frame)\n", what,
              first_ms, frames, seconds, frames / seconds, 1000.0 * seconds / frames);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  // A system colour index plus one in place of a brush handle makes the erase use that colour.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClass(&wc);
}

}  // namespace

int main() {
  g_lines = Make_Lines(kLines);
  g_normal = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  g_bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  Register("BenchPage", &Page_Proc);
  Register("BenchPane", &Pane_Proc);

  HWND page = CreateWindowEx(0, "BenchPage", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
  win::Run_Until_Idle();
  Measure("window repaint 800x600: erase + 200 lines of text in WM_PAINT", page);
  DestroyWindow(page);

  HWND frame = CreateWindowEx(0, "BenchPage", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  // The frame keeps the page class and brush but swaps its procedure for DefWindowProc, so it only
  // erases and the 20 panes draw all the text.
  SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProc));
  for (int i = 0; i < 20; ++i) {
    // Child i sits in column i / 10 and row i % 10, each 400 x 60; child 13 is at (400, 180).
    CreateWindowEx(0, "BenchPane", "", WS_CHILD | WS_VISIBLE, (i / 10) * kWidth / 2, (i % 10) * kHeight / 10,
                   kWidth / 2, kHeight / 10, frame, reinterpret_cast<HMENU>(static_cast<uintptr_t>(i)), nullptr,
                   nullptr);
  }
  win::Run_Until_Idle();
  Measure("window repaint 800x600 with 20 child windows of 10 lines each", frame);
  DestroyWindow(frame);
  // The fonts are deleted only after both windows that paint with them have been destroyed.
  DeleteObject(g_normal);
  DeleteObject(g_bold);
  return 0;
}
