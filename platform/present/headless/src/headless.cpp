/*
 * Runs a test's windows with no real display. Each input helper injects events through
 * win::Inject_* and then runs the message loop until idle, so effects can be checked right away.
 * Advance_Clock moves the test clock from one due timer to the next. Modal loops call Modal_Idle
 * when they have nothing to do: it uses up scripted answers and actions in the order they were
 * given, records each message box, and cancels the loop when nothing is left.
 */
#include "present/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gdi/png.h"

namespace present {

Headless::Headless() {
  if (!win::Install_Presenter(this)) {
    std::fprintf(stderr, "present::Headless: another presenter is installed\n");
    std::abort();
  }
}

Headless::~Headless() {
  // Only top-level windows created by this thread are destroyed.
  DWORD me = win::Current_Thread_Id();
  for (HWND top : win::Top_Level_Windows()) {
    if (GetWindowThreadProcessId(top, nullptr) == me) DestroyWindow(top);
  }
  // Running the loop before uninstalling lets messages caused by the destruction be handled while
  // this presenter is still installed.
  win::Run_Until_Idle();
  win::Install_Presenter(nullptr);
}

void Headless::Move_Mouse(POINT screen) {
  win::Inject_Mouse_Move(screen);
  Run_Until_Idle();
}

void Headless::Press(POINT screen, win::Mouse_Button button) {
  POINT now;
  GetCursorPos(&now);
  // A press at the current cursor point adds no move.
  if (!(now == screen)) win::Inject_Mouse_Move(screen);
  win::Inject_Mouse_Button(button, true, screen);
  Run_Until_Idle();
}

void Headless::Release(POINT screen, win::Mouse_Button button) {
  win::Inject_Mouse_Button(button, false, screen);
  Run_Until_Idle();
}

void Headless::Click(POINT screen, win::Mouse_Button button) {
  Press(screen, button);
  Release(screen, button);
}

void Headless::Double_Click(POINT screen) {
  // No time passes between the two clicks, because the clock moves only in Advance_Clock.
  Click(screen);
  Click(screen);
}

void Headless::Drag(POINT from, POINT to, int steps) {
  Press(from);
  // At least one step is taken, which avoids dividing by zero. From (0,0) to (10,5) in 4 steps,
  // the moves are (2,1), (5,2), (7,3) and (10,5); the last one always lands exactly on `to`.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    Move_Mouse(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  }
  Release(to);
}

POINT Headless::Screen_Point(HWND window, POINT client) {
  ClientToScreen(window, &client);
  return client;
}

void Headless::Key_Down(int virtual_key) {
  win::Inject_Key(virtual_key, true);
  Run_Until_Idle();
}

void Headless::Key_Up(int virtual_key) {
  win::Inject_Key(virtual_key, false);
  Run_Until_Idle();
}

void Headless::Press_Key(int virtual_key) {
  Key_Down(virtual_key);
  Key_Up(virtual_key);
}

void Headless::Type_Text(std::string_view text) {
  for (char ch : text) {
    int key;
    bool shift;
    // A character no key makes is sent as a bare WM_CHAR.
    if (!win::Key_For_Char(ch, &key, &shift)) {
      win::Inject_Char(ch);
      Run_Until_Idle();
      continue;
    }
    if (shift) Key_Down(VK_SHIFT);
    Press_Key(key);
    if (shift) Key_Up(VK_SHIFT);
  }
}

int Headless::Run_Until_Idle() {
  return win::Run_Until_Idle();
}

void Headless::Advance_Clock(DWORD ms) {
  // DWORD values wrap, so comparisons use the signed difference. For example, with target
  // 0xFFFFFFF0 and due 0x10, due - target is 0x20, which is positive, so that timer lies past the
  // target.
  DWORD target = win::Clock_Now() + ms;
  Run_Until_Idle();
  // Bounded so that a timer that keeps re-arming at zero delay cannot hold the test.
  for (int step = 0; step < 1000000; ++step) {
    DWORD due;
    if (!win::Next_Timer_Due(&due) || static_cast<int32_t>(due - target) > 0) break;
    // The clock only moves forward; a timer already overdue fires at the current time.
    if (static_cast<int32_t>(due - win::Clock_Now()) > 0) win::Set_Clock(due);
    Run_Until_Idle();
  }
  // The clock ends exactly at the target even when no timer was due.
  win::Set_Clock(target);
  Run_Until_Idle();
}

gdi::Surface Headless::Capture_Window(HWND window) {
  RECT r, top_rect;
  HWND top = GetAncestor(window, GA_ROOT);
  gdi::Surface* surface = top ? win::Window_Surface(top) : nullptr;
  if (!surface || !GetWindowRect(window, &r) || !GetWindowRect(top, &top_rect)) return gdi::Surface();
  gdi::Surface out(r.right - r.left, r.bottom - r.top);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Offsets come from the two window rectangles. Points outside the top-level surface are left
      // untouched in `out`.
      int sx = r.left - top_rect.left + x, sy = r.top - top_rect.top + y;
      if (sx >= 0 && sy >= 0 && sx < surface->width && sy < surface->height)
        out.Set_Pixel(x, y, surface->Get_Pixel(sx, sy));
    }
  }
  return out;
}

gdi::Surface Headless::Capture_Screen() {
  return win::Capture_Screen();
}

COLORREF Headless::Client_Pixel(HWND window, POINT client) {
  return Screen_Pixel(Screen_Point(window, client));
}

COLORREF Headless::Screen_Pixel(POINT screen) {
  return win::Screen_Pixel(screen);
}

bool Headless::Save_Png(HWND window, const std::string& path) {
  gdi::Surface surface = Capture_Window(window);
  // An empty capture writes no file and returns false.
  return surface.width > 0 && surface.height > 0 && gdi::Save_Png(surface, path);
}

void Headless::Answer_Message_Box(int answer) {
  answers_.push_back(answer);
}

void Headless::Answer_Modal(std::function<void(HWND)> action) {
  modal_actions_.push_back(std::move(action));
}

// A message box is answered as a user would: by a click on the button of the scripted answer (or
// the default button), so that the box's own code runs.
bool Headless::Answer_Box(HWND box, const win::Message_Box_Details& details) {
  const bool scripted = !answers_.empty();
  // Answers are used first in, first out. With none left, win::Default_Message_Box_Answer picks
  // the answer from the box type.
  const int answer = scripted ? answers_.front() : win::Default_Message_Box_Answer(details.type);
  if (scripted) answers_.erase(answers_.begin());
  char caption[256];
  // Captions longer than 255 characters are cut off.
  GetWindowText(box, caption, sizeof caption);
  message_boxes_.push_back(Message_Box_Record{details.owner, details.text, caption, details.type, answer, scripted});
  // The answer doubles as the control ID of its button.
  HWND button = GetDlgItem(box, answer);
  RECT r;
  if (!button || !GetWindowRect(button, &r)) return win::End_Modal_Loop(box, answer);  // a script the box cannot meet
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The events are only injected here, not handled; the modal loop that called Modal_Idle handles
  // them.
  win::Inject_Mouse_Move(centre);
  win::Inject_Mouse_Button(win::Mouse_Button::kLeft, true, centre);
  win::Inject_Mouse_Button(win::Mouse_Button::kLeft, false, centre);
  return true;
}

bool Headless::Modal_Idle(HWND window) {
  win::Message_Box_Details box;
  // A box with an answer scripted gets it; else a scripted action may play it (keys); else its
  // default button is clicked.
  if (win::Get_Message_Box_Details(window, &box) && (!answers_.empty() || modal_actions_.empty()))
    return Answer_Box(window, box);
  if (!modal_actions_.empty()) {
    // The action is taken off the queue before it runs, so a modal loop it opens sees the next
    // action.
    auto action = std::move(modal_actions_.front());
    modal_actions_.erase(modal_actions_.begin());
    action(window);
    return true;
  }
  // Nobody will answer: waiting would hang the test, so the loop is cancelled.
  ++cancelled_modal_loops_;
  // The loop is ended with IDCANCEL.
  return win::End_Modal_Loop(window, IDCANCEL);
}

}  // namespace present
