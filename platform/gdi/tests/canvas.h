#pragma once
// A white surface with a device context over all of it, for drawing tests.

#include <algorithm>

#include "gdi/surface.h"
#include "gdi/wingdi.h"

struct Canvas {
  gdi::Surface surface;
  HDC dc;

  explicit Canvas(int width = 100, int height = 60, COLORREF fill = RGB(255, 255, 255))
      : surface(width, height, gdi::Pixel_From_Colorref(fill)),
        dc(gdi::Create_Surface_DC(&surface, POINT{0, 0}, RECT{0, 0, width, height})) {}
  ~Canvas() { gdi::Delete_Surface_DC(dc); }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  COLORREF At(int x, int y) const { return gdi::Colorref_From_Pixel(surface.Get_Pixel(x, y)); }
  // The smallest rectangle holding every pixel that differs from the colour; empty if none.
  RECT Ink_Box(COLORREF background = RGB(255, 255, 255)) const {
    RECT box{surface.width, surface.height, 0, 0};
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x)
        if (At(x, y) != background) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    if (box.right == 0) box = RECT{0, 0, 0, 0};
    return box;
  }
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x) n += At(x, y) == color;
    return n;
  }
};
