// Icons and cursors of the window system in the forms X takes: _NET_WM_ICON's ARGB rows and the
// two bitmaps of a core cursor. Both come from the AND mask (set where transparent) and the
// colour image of the icon or cursor.

#include "gdi/bitmap.h"
#include "gdi/wingdi.h"
#include "impl.h"
#include "win/resources.h"

namespace present {
namespace {

// The icon's bitmaps, deleted on destruction; both surfaces null when there are none.
struct Pictures {
  ICONINFO info{};
  const gdi::Surface* mask = nullptr;
  const gdi::Surface* colour = nullptr;

  explicit Pictures(HICON icon) {
    if (!GetIconInfo(icon, &info)) return;
    mask = info.hbmMask ? gdi::Bitmap_Surface(info.hbmMask) : nullptr;
    colour = info.hbmColor ? gdi::Bitmap_Surface(info.hbmColor) : nullptr;
    if (!mask || !colour || mask->width != colour->width || mask->height < colour->height) mask = colour = nullptr;
  }
  ~Pictures() {
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  bool Shows(int x, int y) const { return (mask->Get_Pixel(x, y) & 0xFFFFFF) == 0; }
};

}  // namespace

bool Append_Icon(HICON icon, std::vector<unsigned long>* data) {
  Pictures p(icon);
  if (!p.colour) return false;
  data->push_back(static_cast<unsigned long>(p.colour->width));
  data->push_back(static_cast<unsigned long>(p.colour->height));
  for (int y = 0; y < p.colour->height; ++y) {
    for (int x = 0; x < p.colour->width; ++x) {
      data->push_back(p.Shows(x, y) ? 0xFF000000u | (p.colour->Get_Pixel(x, y) & 0xFFFFFF) : 0);
    }
  }
  return true;
}

bool Cursor_Pictures(HCURSOR cursor, Cursor_Bits* bits) {
  Pictures p(cursor);
  if (!p.colour) return false;
  bits->width = p.colour->width;
  bits->height = p.colour->height;
  bits->hotspot = POINT{static_cast<LONG>(p.info.xHotspot), static_cast<LONG>(p.info.yHotspot)};
  size_t row = static_cast<size_t>(bits->width + 7) / 8;
  bits->source.assign(row * bits->height, 0);
  bits->mask.assign(row * bits->height, 0);
  for (int y = 0; y < bits->height; ++y) {
    for (int x = 0; x < bits->width; ++x) {
      uint32_t colour = p.colour->Get_Pixel(x, y) & 0xFFFFFF;
      // Pixels the platform inverts (transparent in the mask, not black in the image) have no
      // core-cursor form: they show black, as on a light background.
      bool shows = p.Shows(x, y) || colour != 0;
      bool light = p.Shows(x, y) && ((colour >> 16 & 0xFF) + (colour >> 8 & 0xFF) + (colour & 0xFF)) >= 384;
      unsigned char bit = static_cast<unsigned char>(1u << (x % 8));
      if (shows) bits->mask[y * row + x / 8] |= bit;
      if (light) bits->source[y * row + x / 8] |= bit;
    }
  }
  return true;
}

}  // namespace present
