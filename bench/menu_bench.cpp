// Menus: a 40-item popup (with a submenu, separators, shortcuts, checks) opened with
// TrackPopupMenu, painted and closed with Esc through the headless presenter, as a context menu
// is; and TranslateAccelerator over a 60-entry table for a key that matches none (the cost every
// message of a program's loop pays). Prints the time per popup and per translation.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "present/headless.h"
#include "win/winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros_Since(Clock::time_point start, int count) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

HMENU Make_Popup() {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  for (UINT i = 0; i < 8; ++i) AppendMenu(sub, MF_STRING, 900 + i, ("Search engine &" + std::to_string(i)).c_str());
  for (UINT i = 0; i < 40; ++i) {
    if (i % 10 == 9) {
      AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    } else if (i == 5) {
      AppendMenu(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Search &WWW");
    } else {
      std::string text = "Command number &" + std::to_string(i) + "\tCtrl+" + std::to_string(i % 10);
      AppendMenu(popup, MF_STRING | (i % 7 == 0 ? MF_CHECKED : 0) | (i % 11 == 0 ? MF_GRAYED : 0), 100 + i,
                 text.c_str());
    }
  }
  return popup;
}

}  // namespace

int main() {
  present::Headless screen;
  WNDCLASS wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = "MenuBenchOwner";
  RegisterClass(&wc);
  HWND owner = CreateWindowEx(0, wc.lpszClassName, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                              nullptr, nullptr, nullptr);
  screen.Run_Until_Idle();
  HMENU popup = Make_Popup();

  constexpr int kOpens = 300;
  for (int i = 0; i < kOpens; ++i) screen.Answer_Modal([&](HWND) { screen.Press_Key(VK_ESCAPE); });
  auto start = Clock::now();
  for (int i = 0; i < kOpens; ++i) TrackPopupMenu(popup, TPM_RETURNCMD, 100, 50, 0, owner, nullptr);
  std::printf("popup of 40 items opened, painted and closed: %.1f us\n", Micros_Since(start, kOpens));

  std::vector<ACCEL> entries;
  for (WORD i = 0; i < 60; ++i) entries.push_back(ACCEL{FVIRTKEY | FCONTROL, static_cast<WORD>('A' + i % 26), i});
  HACCEL table = CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
  MSG msg{owner, WM_KEYDOWN, VK_F7, 0, 0, {}};
  constexpr int kKeys = 200000;
  int matched = 0;
  start = Clock::now();
  for (int i = 0; i < kKeys; ++i) matched += TranslateAccelerator(owner, table, &msg);
  std::printf("TranslateAccelerator, 60 entries, no match: %.3f us (%d matched)\n", Micros_Since(start, kKeys), matched);
  DestroyAcceleratorTable(table);
  DestroyMenu(popup);
  return 0;
}
