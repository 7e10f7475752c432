#pragma once
// Pixel surfaces and the device contexts that draw on them. Every window's drawing ends up on
// a 32-bit surface: the window system makes a device context over the part of the surface a
// window covers (origin and clip) for WM_PAINT, GetDC and GetDCEx.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/windef.h"

namespace gdi {

// Pixels are 0x00RRGGBB, row by row from the top.
struct Surface {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  Surface() = default;
  Surface(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  uint32_t Get_Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void Set_Pixel(int x, int y, uint32_t value) { pixels[static_cast<size_t>(y) * width + x] = value; }
};

constexpr uint32_t Pixel_From_Colorref(COLORREF c) {
  return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF Colorref_From_Pixel(uint32_t p) {
  return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// A device context drawing on the surface: logical point (0, 0) is the surface point `origin`,
// and nothing is drawn outside `clip` (surface coordinates, intersected with the surface).
// The surface must outlive the context; Delete_Surface_DC releases it.
HDC Create_Surface_DC(Surface* surface, POINT origin, const RECT& clip);
void Delete_Surface_DC(HDC dc);
// Changes the clip (surface coordinates) of a surface context, e.g. to the update region.
void Set_Surface_DC_Clip(HDC dc, const RECT& clip);

}  // namespace gdi
