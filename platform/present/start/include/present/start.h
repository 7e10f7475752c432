#pragma once
// How a program puts its windows in front of the user: on the X display, or, with
// "--snapshot FILE", headless, saving a PNG picture of its main window instead. Every program
// starts through here so that all of them offer the same choice:
//
//   int main(int argc, char** argv) {
//     auto session = present::Start(argc, argv);
//     if (!session) return 1;            // the reason is on standard error
//     HWND main = Create_Main_Window();
//     return session->Run(main);
//   }

#include <memory>
#include <string>

#include "win/winuser.h"

namespace present {

class Session {
 public:
  virtual ~Session() = default;
  // Where the pictures go: empty on a display.
  virtual const std::string& Snapshot_Path() const = 0;
  // On a display: the message loop until WM_QUIT, whose code it returns. For a snapshot: runs
  // the messages there are, saves `main_window` and returns 0 (1, with a line on standard
  // error, when the file cannot be written). Windows left are destroyed either way.
  virtual int Run(HWND main_window) = 0;
};

// Takes "--snapshot FILE" out of the arguments (argc and argv are updated). Without it, opens
// the display named by $DISPLAY and installs the X11 presenter. Null when there is no display or
// the option lacks its file; one line on standard error then says why and names --snapshot.
std::unique_ptr<Session> Start(int& argc, char** argv);

}  // namespace present
