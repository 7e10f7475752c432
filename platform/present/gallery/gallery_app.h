#pragma once
// The gallery: one window showing what the window system draws and how it takes input, run by
// the gallery program on the X display or headless (--snapshot), and by its tests.
//   - three tiles that change colour when clicked;
//   - a line showing the characters typed (Backspace takes the last one back); Ctrl+C copies
//     them to the clipboard, Ctrl+V adds the clipboard's text;
//   - a right click opens a popup window at the pointer; a click anywhere or Esc closes it.

#include <string>

#include "win/winuser.h"

namespace gallery {

struct Gallery {
  HWND frame = nullptr;
  HWND tiles[3] = {};
};

// Creates and shows the gallery's window; closing it quits the message loop.
Gallery Create_Gallery();
int Tile_Colour_Index(HWND tile);  // 0 or 1: which of the tile's two colours shows
std::string Typed_Text(HWND frame);
HWND Popup(HWND frame);  // the open popup, or null

}  // namespace gallery
