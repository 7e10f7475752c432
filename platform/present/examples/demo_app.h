#pragma once
// A small demonstration of the window system: a framed window with three tiles that change
// colour when clicked and a label counting the ticks of a one-second timer.

#include "win/winuser.h"

namespace demo {

struct Demo {
  HWND frame;
  HWND tiles[3];
  HWND clock;
};

Demo Create_Demo();
int Tile_Colour_Index(HWND tile);  // 0 or 1: which of the tile's two colours shows
int Ticks(HWND clock);

}  // namespace demo
