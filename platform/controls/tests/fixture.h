#pragma once
// The control tests' fixture: a headless presenter playing the user and a recording parent
// window at the screen's top left, whose client area starts at (0, 0).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/commctrl.h"
#include "gdi/wingdi.h"
#include "present/headless.h"
#include "testing/sequence.h"

namespace test {

class ControlTest : public ::testing::Test {
 protected:
  ControlTest() {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    Recorder::Get().Clear();
    parent_ = CreateWindowEx(0, Recording_Class("ControlTestParent", 0, System_Brush(COLOR_BTNFACE)), "Parent",
                             WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ui_.Run_Until_Idle();
    Recorder::Get().Clear_Log();
  }
  ~ControlTest() override { Recorder::Get().Clear(); }

  HWND Control(const char* cls, const char* text, DWORD style, int id, int x, int y, int w, int h,
               DWORD ex_style = 0) {
    HWND hwnd = CreateWindowEx(ex_style, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    ui_.Run_Until_Idle();
    return hwnd;
  }
  static POINT Screen(HWND hwnd, POINT client) { return present::Headless::Screen_Point(hwnd, client); }
  static POINT Center(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return Screen(hwnd, POINT{r.right / 2, r.bottom / 2});
  }
  static COLORREF Pixel(HWND hwnd, int x, int y) { return present::Headless::Client_Pixel(hwnd, POINT{x, y}); }
  // The WM_COMMAND notifications with this code that reached the parent.
  std::vector<Entry> Commands(WORD code) {
    std::vector<Entry> out;
    for (const Entry& e : Recorder::Get().Of(WM_COMMAND)) {
      if (e.hwnd == parent_ && HIWORD(e.wparam) == code) out.push_back(e);
    }
    return out;
  }
  // The columns of the client area where any pixel differs from `background`: [first, last].
  static std::pair<int, int> Ink_Columns(HWND hwnd, COLORREF background) {
    RECT r;
    GetClientRect(hwnd, &r);
    int first = -1, last = -1;
    for (int x = 0; x < r.right; ++x) {
      for (int y = 0; y < r.bottom; ++y) {
        if (Pixel(hwnd, x, y) != background) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }

  present::Headless ui_;
  HWND parent_ = nullptr;
};

}  // namespace test
