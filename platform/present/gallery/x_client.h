#pragma once
// The tests' side of the display: an X client that finds the program's windows, reads their
// pixels and properties, plays the user through XTest and runs the program under test.

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "gdi/surface.h"

#include <X11/Xlib.h>

namespace xtest {

// Polls `condition` every 20 ms until it holds or `seconds` pass.
bool Eventually(const std::function<bool()>& condition, int seconds = 30);

class Client {
 public:
  explicit Client(const std::string& display_name);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  Display* display() const { return display_; }

  // Mapped windows directly under the root: with the UTF-8 title (_NET_WM_NAME), and the
  // override-redirect ones (popups).
  ::Window Find_Window(const std::string& title) const;
  std::vector<::Window> Popups() const;
  bool Is_Alive(::Window window) const;
  POINT Origin(::Window window) const;  // root coordinates
  gdi::Surface Capture(::Window window) const;
  std::string Utf8_Property(::Window window, const char* name) const;
  bool Has_Property(::Window window, const char* name) const;
  std::vector<unsigned long> Cardinal_Property(::Window window, const char* name) const;

  // XTest: the pointer at root coordinates, buttons, keys by key symbol.
  void Move(int x, int y) const;
  void Button(unsigned button, bool down) const;
  void Click(int x, int y, unsigned button = 1) const;
  void Key(unsigned long symbol, bool down) const;
  void Tap(unsigned long symbol) const;
  void Tap_With(unsigned long modifier, unsigned long symbol) const;
  // Gives an unused key code the key symbol (e.g. a dead key the keyboard map lacks); returns it.
  unsigned Map_Spare_Key(unsigned long symbol) const;
  void Tap_Code(unsigned code) const;
  // Types printable ASCII, with Shift where the keyboard map needs it.
  void Type(const std::string& text) const;

  void Close(::Window window) const;  // as the window manager's close button does
  // The CLIPBOARD selection as UTF-8 ("" when nobody answers within 10 seconds).
  std::string Clipboard_Text() const;
  // Takes the CLIPBOARD selection with `utf8`; Serve_Clipboard_Until answers requests for it
  // until `until` holds (false after 30 seconds).
  void Offer_Clipboard(const std::string& utf8);
  bool Owns_Clipboard() const;
  bool Serve_Clipboard_Until(const std::function<bool()>& until) const;

 private:
  Display* display_;
  ::Window own_;  // unmapped: requests and answers of selections
  std::string offered_;
};

// A window manager of the least kind, on its own connection and thread: it maps and configures
// what it is asked to, announces _NET_WM_MOVERESIZE on the root window, and records the moves
// and sizes asked of it.
class Tiny_Window_Manager {
 public:
  struct Move_Resize {
    ::Window window;
    long x, y, direction;
  };
  explicit Tiny_Window_Manager(const std::string& display_name);
  ~Tiny_Window_Manager();
  Tiny_Window_Manager(const Tiny_Window_Manager&) = delete;
  Tiny_Window_Manager& operator=(const Tiny_Window_Manager&) = delete;
  bool Running() const { return display_ != nullptr; }
  std::vector<Move_Resize> Requests();

 private:
  void Serve();
  Display* display_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Move_Resize> requests_;
  std::atomic<bool> stop_{false};
};

// The program under test, with DISPLAY set and its standard error kept in a file.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& args, const std::string& display,
          const std::string& folder);
  ~Program();  // kills it when still running
  bool Started() const { return pid_ > 0; }
  // Waits up to `seconds` for the exit; false when still running.
  bool Wait_Exit(int* status, int seconds = 30);
  std::string Error_Output() const;

 private:
  pid_t pid_ = -1;
  std::string error_file_;
};

}  // namespace xtest
