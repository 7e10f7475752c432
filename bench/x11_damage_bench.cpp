// An 800 x 600 window's whole surface pushed to an X server (Xvfb, started here) through the
// X11 presenter, as after a full repaint: the damage notification copies the surface into the
// window's image and sends it, then waits for the server. Run once with MIT-SHM and once on a
// server without it (plain XPutImage). Also a whole round: InvalidateRect and UpdateWindow (an
// erase with the class brush and a small WM_PAINT), then the push. Prints frames per second.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/wingdi.h"
#include "present/x11.h"
#include "present/xvfb.h"
#include "win/headless.h"
#include "win/presenter.h"
#include "win/winuser.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 300;

LRESULT CALLBACK Canvas_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 10, 10, "Damage", 6);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

template <typename F>
double Frames_Per_Second(F frame) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) frame(i);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return kFrames / took.count();
}

// False when the server or the display cannot be had.
bool Run(const char* label, const std::vector<std::string>& server_arguments) {
  present::Xvfb xvfb;
  std::string error;
  if (!xvfb.Start(&error, server_arguments)) {
    std::fprintf(stderr, "x11_damage_bench: %s\n", error.c_str());
    return false;
  }
  auto x11 = present::X11::Open(xvfb.Display_Name().c_str(), &error);
  if (!x11) {
    std::fprintf(stderr, "x11_damage_bench: %s\n", error.c_str());
    return false;
  }
  win::Install_Presenter(x11.get());
  HWND canvas = CreateWindowEx(0, "X11DamageCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                               nullptr, nullptr, nullptr);
  UpdateWindow(canvas);
  RECT all{0, 0, kWidth, kHeight};
  gdi::Surface* surface = win::Window_Surface(canvas);
  double push = Frames_Per_Second([&](int i) {
    surface->pixels[static_cast<size_t>(i)] ^= 0xFFFFFF;  // the pixels change between frames
    x11->Surface_Damaged(canvas, all);
  });
  double round = Frames_Per_Second([&](int) {
    InvalidateRect(canvas, nullptr, TRUE);
    UpdateWindow(canvas);
  });
  std::printf("%-28s push %7.0f frames/s (%.2f ms)   repaint and push %7.0f frames/s (%.2f ms)\n", label, push,
              1000.0 / push, round, 1000.0 / round);
  DestroyWindow(canvas);
  win::Install_Presenter(nullptr);
  return true;
}

}  // namespace

int main() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &Canvas_Proc;
  wc.lpszClassName = "X11DamageCanvas";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  std::printf("800 x 600 damage to Xvfb, %d frames each (target: 60 frames/s)\n", kFrames);
  bool ok = Run("MIT-SHM (XShmPutImage)", {});
  ok = Run("no MIT-SHM (XPutImage)", {"-extension", "MIT-SHM"}) && ok;
  return ok ? 0 : 1;
}
