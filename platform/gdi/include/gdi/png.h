#pragma once
// PNG files: pictures to draw come from them, and any surface or bitmap can be saved as one.

#include <cstddef>
#include <string>

#include "base/windef.h"
#include "gdi/surface.h"

namespace gdi {

// Reads a PNG of any colour type and depth; transparency is dropped (each pixel keeps its
// colour). False, with the surface untouched, for a missing, malformed or oversized file
// (more than 16384 pixels a side or 64 million pixels).
bool Load_Png(const std::string& path, Surface* surface);
bool Decode_Png(const void* data, size_t size, Surface* surface);
// A colour bitmap from a PNG file; null on failure.
HBITMAP Load_Png_Bitmap(const std::string& path);

// Writes an 8-bit RGB PNG atomically: a temporary file in the same folder, flushed to disk,
// renamed over the target, and the folder flushed. False when anything fails (the target is
// then unchanged).
bool Save_Png(const Surface& surface, const std::string& path);
bool Save_Png(HBITMAP bitmap, const std::string& path);

}  // namespace gdi
