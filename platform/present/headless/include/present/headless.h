#pragma once
// The headless presenter: windows draw into memory and tests play the user. Input is given at
// screen points, time moves only when the test advances it, pixels are read back or saved as
// PNG, and modal boxes are answered from a script written in advance.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/surface.h"
#include "win/dialog.h"
#include "win/headless.h"
#include "win/presenter.h"
#include "win/winuser.h"

namespace present {

struct Message_Box_Record {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;
  bool scripted;  // false when nothing was scripted and the default button answered
};

// One per test, on the thread that owns the windows. It installs itself as the process's
// presenter (with the test clock) and as the answerer of message boxes, and on destruction
// destroys the top-level windows left over and removes itself. A second one while one is
// installed is a programming error: the process stops with a message.
class Headless : public win::Presenter {
 public:
  Headless();
  ~Headless() override;
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // Mouse and keyboard. Each call runs the message loop until idle afterwards.
  void Move_Mouse(POINT screen);
  void Press(POINT screen, win::Mouse_Button button = win::Mouse_Button::kLeft);
  void Release(POINT screen, win::Mouse_Button button = win::Mouse_Button::kLeft);
  void Click(POINT screen, win::Mouse_Button button = win::Mouse_Button::kLeft);
  void Double_Click(POINT screen);
  // Press at `from`, move in `steps` equal moves to `to`, release there.
  void Drag(POINT from, POINT to, int steps = 4);
  // The screen point of a client point of a window.
  static POINT Screen_Point(HWND window, POINT client);
  void Key_Down(int virtual_key);
  void Key_Up(int virtual_key);
  void Press_Key(int virtual_key);
  // Types each character with the key (and shift) that makes it, or as a bare WM_CHAR.
  void Type_Text(std::string_view text);

  // Time and messages.
  int Run_Until_Idle();
  // Moves the clock forward; timers that fall due on the way fire at their own times, in order.
  void Advance_Clock(DWORD ms);

  // Pixels as shown: a window's rectangle cut from its top-level window's surface, the whole
  // screen with the top-level windows over the desktop in z-order, and single pixels.
  static gdi::Surface Capture_Window(HWND window);
  static gdi::Surface Capture_Screen();
  static COLORREF Client_Pixel(HWND window, POINT client);
  static COLORREF Screen_Pixel(POINT screen);
  // Saves Capture_Window as a PNG file (replaced atomically).
  static bool Save_Png(HWND window, const std::string& path);

  // Modal boxes. Answers are used in order: a message box is answered by a click on the answer's
  // button (its default button when no answer is left); a modal loop with no action left is
  // ended with IDCANCEL (and counted).
  void Answer_Message_Box(int answer);
  // Runs `action` with the modal window when a modal loop has nothing else to do (a message box
  // with no answer scripted included). An action plays the user through win::Inject_* calls,
  // which the modal loop then handles as a dialog's keyboard would.
  void Answer_Modal(std::function<void(HWND modal)> action);
  const std::vector<Message_Box_Record>& Message_Boxes() const { return message_boxes_; }
  int Cancelled_Modal_Loops() const { return cancelled_modal_loops_; }

 private:
  bool Answer_Box(HWND box, const win::Message_Box_Details& details);

  // win::Presenter: windows stay in memory, so most notifications need nothing here.
  bool Uses_Real_Clock() const override { return false; }
  void Window_Created(HWND) override {}
  void Window_Shown(HWND, bool) override {}
  void Window_Moved(HWND, const RECT&) override {}
  void Window_Destroyed(HWND) override {}
  void Window_Text_Changed(HWND) override {}
  void Surface_Damaged(HWND, const RECT&) override {}
  void Cursor_Changed(HCURSOR) override {}
  void Capture_Changed(HWND) override {}
  std::vector<int> Wait_Descriptors() override { return {}; }
  void Descriptor_Ready(int) override {}
  bool Modal_Idle(HWND modal) override;
  void Clipboard_Text_Set(const std::string&) override {}
  bool Clipboard_Text_Get(std::string*) override { return false; }

  std::vector<int> answers_;
  std::vector<std::function<void(HWND)>> modal_actions_;
  std::vector<Message_Box_Record> message_boxes_;
  int cancelled_modal_loops_ = 0;
};

}  // namespace present
