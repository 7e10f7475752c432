// PNG decoding of arbitrary bytes: pictures come from files on disk.

#include <cstddef>
#include <cstdint>

#include "gdi/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gdi::Surface surface;
  if (gdi::Decode_Png(data, size, &surface)) {
    // A decoded picture is whole.
    if (surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height) __builtin_trap();
  }
  return 0;
}
