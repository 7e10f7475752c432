#pragma once
// Bitmaps as pixel surfaces: for code that makes pictures from pixels or reads them back.

#include <cstddef>

#include "base/windef.h"
#include "gdi/surface.h"

namespace gdi {

// The pixels of a bitmap (monochrome ones hold only black and white), or null for a handle
// that is not a bitmap; valid while the bitmap lives.
Surface* Bitmap_Surface(HBITMAP bitmap);
// A colour bitmap holding a copy of the surface; null for an empty surface.
HBITMAP Create_Bitmap(const Surface& surface);

// A bitmap from a packed device-independent bitmap read from a file: a BITMAPINFOHEADER, its
// colour table (biClrUsed entries, or 2^bits when 0, for 8 bits or fewer) and the pixel rows
// (1, 4, 8, 24 or 32 bits, uncompressed, bottom-up for a positive height), in size bytes.
// *lines (when given) gets the number of rows converted. Null when the header or colour table
// is unusable, or the data does not hold every row (nothing is allocated for rows a file only
// claims to have).
HBITMAP Create_Bitmap_From_Packed_Dib(const void* data, size_t size, int* lines);

}  // namespace gdi
