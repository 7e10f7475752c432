#pragma once
// Bitmaps as pixel surfaces: for code that makes pictures from pixels or reads them back.

#include "base/windef.h"
#include "gdi/surface.h"

namespace gdi {

// The pixels of a bitmap (monochrome ones hold only black and white), or null for a handle
// that is not a bitmap; valid while the bitmap lives.
Surface* Bitmap_Surface(HBITMAP bitmap);
// A colour bitmap holding a copy of the surface; null for an empty surface.
HBITMAP Create_Bitmap(const Surface& surface);

}  // namespace gdi
