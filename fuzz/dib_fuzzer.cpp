// Packed device-independent bitmaps from arbitrary bytes: the banner picture comes from a file.

#include <cstddef>
#include <cstdint>

#include "gdi/bitmap.h"
#include "gdi/wingdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int lines = 0;
  HBITMAP bitmap = gdi::Create_Bitmap_From_Packed_Dib(data, size, &lines);
  if (bitmap) {
    const gdi::Surface* surface = gdi::Bitmap_Surface(bitmap);
    if (lines < 0 || lines > surface->height) __builtin_trap();
    DeleteObject(bitmap);
  }
  return 0;
}
