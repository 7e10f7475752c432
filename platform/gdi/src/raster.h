#pragma once
// Pixel work shared by the drawing calls: where a DC's logical coordinates land on its surface,
// what it may touch, and the raster operations.

#include <algorithm>
#include <cstdint>

#include "objects.h"

namespace gdi::detail {

// A DC resolved for one drawing call: surface point = logical point + (dx, dy); nothing is
// written outside clip (surface coordinates, within the surface).
struct Target {
  Surface* surface = nullptr;
  RECT clip{};
  int dx = 0;
  int dy = 0;

  bool Visible(int x, int y) const { return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom; }
  uint32_t* Row(int y) const { return surface->pixels.data() + static_cast<size_t>(y) * surface->width; }
  RECT To_Surface(const RECT& logical) const {
    return RECT{logical.left + dx, logical.top + dy, logical.right + dx, logical.bottom + dy};
  }
};

// The DC's clip in surface coordinates: its base clip and its own clip.
RECT Effective_Clip(const DC& dc);
Target Target_Of(const DC& dc);

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// Binary raster operation: the code - 1 is the truth table over (pen, destination) bits,
// index pen * 2 + destination.
inline uint32_t Apply_Rop2(int rop2, uint32_t pen, uint32_t dst) {
  if (rop2 == R2_COPYPEN) return pen;
  const unsigned table = static_cast<unsigned>(rop2 - 1) & 0xF;
  uint32_t result = 0;
  if (table & 1) result |= ~pen & ~dst;
  if (table & 2) result |= ~pen & dst;
  if (table & 4) result |= pen & ~dst;
  if (table & 8) result |= pen & dst;
  return result & kRgbMask;
}

// Ternary raster operation: bits 16-23 are the truth table over (pattern, source,
// destination), index pattern * 4 + source * 2 + destination.
inline uint32_t Apply_Rop3(DWORD rop, uint32_t pattern, uint32_t source, uint32_t dst) {
  const unsigned table = (rop >> 16) & 0xFF;
  uint32_t result = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!(table & (1u << index))) continue;
    const uint32_t p = (index & 4) ? pattern : ~pattern;
    const uint32_t s = (index & 2) ? source : ~source;
    const uint32_t d = (index & 1) ? dst : ~dst;
    result |= p & s & d;
  }
  return result & kRgbMask;
}
inline bool Rop_Uses_Source(DWORD rop) {
  const unsigned table = (rop >> 16) & 0xFF;
  return ((table >> 2) & 0x33) != (table & 0x33);
}

// A brush handle, or a system colour index + 1 given in its place; null when neither.
Brush* Resolve_Brush(HBRUSH handle);

// Fills a surface rectangle (clipped) with a colour through a binary raster operation.
void Fill_Rect(const Target& target, RECT rect, uint32_t color, int rop2);
// Colour of a brush at a surface point (patterns repeat every 8 pixels).
uint32_t Brush_Pixel(const DC& dc, const Brush& brush, int x, int y);
// Fills a surface rectangle with a brush through a binary raster operation.
void Fill_Rect_Brush(const DC& dc, const Target& target, RECT rect, const Brush& brush, int rop2);
inline void Plot(const Target& target, int x, int y, uint32_t color, int rop2) {
  if (!target.Visible(x, y)) return;
  uint32_t& pixel = target.Row(y)[x];
  pixel = Apply_Rop2(rop2, color, pixel);
}

inline uint32_t Pen_Color(const DC& dc, const Pen& pen) {
  return Pixel_From_Colorref(pen.dc_pen ? dc.state.dc_pen_color : pen.color);
}

}  // namespace gdi::detail
