#pragma once
// The gallery: one window showing what the window system draws and how it takes input, run by
// the gallery program on the X display or headless (--snapshot), and by its tests.
//   - a menu bar: File (the name dialog, the question, a new window, exit) and Help;
//   - three tiles that change colour when clicked;
//   - a line showing the characters typed (Backspace takes the last one back); Ctrl+C copies
//     them to the clipboard, Ctrl+V adds the clipboard's text;
//   - each notch of the wheel types '+' (away from the user) or '-';
//   - a right click opens a popup window at the pointer; a click anywhere or Esc closes it;
//   - F2 asks for a name in a dialog made from the gallery's resource template (Enter adds it to
//     the typed text, Esc leaves it), F3 asks a yes-or-no question in a message box (the answer
//     is added);
//   - Ctrl+N opens another gallery window on a thread of its own (as the browser has one
//     thread per window), to the right of the first.

#include <string>

#include "win/winuser.h"

namespace gallery {

struct Gallery {
  HWND frame = nullptr;
  HWND tiles[3] = {};
};

// Creates and shows a gallery window at `position` on the calling thread; closing it quits the
// thread's message loop.
Gallery Create_Gallery(POINT position = POINT{40, 40}, const char* title = "Quillex gallery");
// Closes the windows opened on threads of their own (with Ctrl+N) and waits for their threads.
void Close_Window_Threads();
int Tile_Colour_Index(HWND tile);  // 0 or 1: which of the tile's two colours shows
std::string Typed_Text(HWND frame);
HWND Popup(HWND frame);  // the open popup, or null

}  // namespace gallery
