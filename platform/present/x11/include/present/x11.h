#pragma once
// The X11 presenter: shows the window system's top-level windows on an X display and turns the
// display's input into the window system's input. Only programs link it (through present/start.h);
// libraries and their tests run on the headless presenter.
//
// Each shown top-level window is one X window. Captioned windows are X windows without the window
// manager's decorations: they show the frame and caption the window system draws, and a drag of
// that caption or frame is handed to the window manager (_NET_WM_MOVERESIZE), or done here when
// no window manager runs. Popups without a caption (menus, tooltips, drop-down lists) are
// override-redirect windows. Pixels reach the display through MIT-SHM images when the server
// shares memory with us, through plain images otherwise, into a server-side copy of each window
// that also answers exposures.
//
// Threading: every call may come from any thread (a process may own windows on several threads);
// one lock guards the connection and the presenter's state, and it is never held while calling
// into the window system. X events are read by whichever thread's message loop finds the
// connection readable; each event is handed to the thread that owns its window (woken through
// that thread's own descriptor) and becomes input there, so window procedures, positions and
// activation always change on their owner thread.

#include <memory>
#include <string>
#include <vector>

#include "win/presenter.h"

namespace present {

class X11 final : public win::Presenter {
 public:
  // Opens the display (`display_name` null or empty: $DISPLAY). Null, with `error` set to one
  // line, when it cannot be opened or shows fewer than 24-bit true colours.
  static std::unique_ptr<X11> Open(const char* display_name, std::string* error);
  // Uninstall it first; destroys the X windows left and closes the connection.
  ~X11() override;
  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;

  // The display's size and whether images go through shared memory.
  int Screen_Width() const;
  int Screen_Height() const;
  bool Uses_Shared_Memory() const;

  bool Uses_Real_Clock() const override { return true; }
  void Window_Created(HWND top_level) override;
  void Window_Shown(HWND top_level, bool shown) override;
  void Window_Moved(HWND top_level, const RECT& window_rect) override;
  void Window_Destroyed(HWND top_level) override;
  void Window_Text_Changed(HWND top_level) override;
  void Surface_Damaged(HWND top_level, const RECT& rect) override;
  void Cursor_Changed(HCURSOR cursor) override;
  void Capture_Changed(HWND capture) override;
  std::vector<int> Wait_Descriptors() override;
  void Descriptor_Ready(int fd) override;
  bool Modal_Idle(HWND) override { return false; }
  void Clipboard_Text_Set(const std::string& text) override;
  bool Clipboard_Text_Get(std::string* text) override;

  struct Impl;

 private:
  explicit X11(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace present
