#pragma once
// The presenter port: what puts the window system's top-level windows in front of a user. One
// presenter is installed per process. The headless presenter (tests, --snapshot) keeps windows in
// memory and plays the user; the X11 presenter shows them on a display and turns X input into the
// window system's input.
//
// Threading: the window system calls the notifications on the owner thread of the window
// concerned, with none of its own locks held, so a presenter may call back into the window
// system (read a surface, post input). A process whose windows live on several threads calls one
// presenter from several threads: a presenter guards its own state.

#include <string>
#include <vector>

#include "win/winuser.h"

namespace win {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // The clock behind GetTickCount, message times and timers: the monotonic clock for a real
  // display, the test clock (moved only by Advance_Clock) for the headless presenter. With no
  // presenter installed, the real clock runs, so a program that forgets one still gets timers.
  virtual bool Uses_Real_Clock() const = 0;

  // Top-level windows (popups, dialogs, menus and tooltips included). `window_rect` is in
  // screen coordinates.
  virtual void Window_Created(HWND top_level) = 0;
  virtual void Window_Shown(HWND top_level, bool shown) = 0;
  virtual void Window_Moved(HWND top_level, const RECT& window_rect) = 0;
  virtual void Window_Destroyed(HWND top_level) = 0;
  virtual void Window_Text_Changed(HWND top_level) = 0;
  // Pixels of a top-level window's surface changed; `rect` is in window coordinates. Called once
  // per paint round of the window, with the union of what was drawn. The surface
  // (win::Window_Surface) may be read here and only on this thread: it belongs to it.
  virtual void Surface_Damaged(HWND top_level, const RECT& rect) = 0;
  // The window system's cursor changed (SetCursor), or mouse capture moved (nullptr: released).
  virtual void Cursor_Changed(HCURSOR cursor) = 0;
  virtual void Capture_Changed(HWND capture) = 0;

  // File descriptors the message loop waits on besides its own queue (the X connection); when
  // one is readable, the waiting thread calls Descriptor_Ready, which turns what arrived into
  // input and returns. Empty for presenters that wait on nothing.
  virtual std::vector<int> Wait_Descriptors() = 0;
  virtual void Descriptor_Ready(int fd) = 0;

  // A modal loop (dialog, message box, menu) of the calling thread has nothing to do. A
  // presenter that plays the user acts here and returns true; false lets the loop wait.
  virtual bool Modal_Idle(HWND modal) = 0;

  // The clipboard's text changed in this process (the presenter may offer it to other
  // programs); and a request for text when this process holds none (the presenter may fetch
  // what another program offers). Text is Windows-1252.
  virtual void Clipboard_Text_Set(const std::string& text) = 0;
  virtual bool Clipboard_Text_Get(std::string* text) = 0;
};

// Installs the process's presenter (nullptr removes it); it must outlive its installation.
// Installing a second presenter while one is installed is refused (returns false).
bool Install_Presenter(Presenter* presenter);
Presenter* Installed_Presenter();

}  // namespace win
