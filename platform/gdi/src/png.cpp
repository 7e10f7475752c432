// PNG reading and writing through libpng's simplified interface.

#include "gdi/png.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/files.h"
#include "gdi/bitmap.h"

namespace gdi {
namespace {

constexpr png_uint_32 kLargestSide = 16384;
constexpr uint64_t kLargestPixels = uint64_t{1} << 26;
constexpr uint64_t kDeflateRatio = 1100;  // deflate expands at most about 1032 times

}  // namespace

bool Decode_Png(const void* data, size_t size, Surface* surface) {
  if (!data || !surface || size == 0) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Even at one bit per pixel, the picture's rows cannot come from fewer compressed bytes than
  // deflate's best ratio allows: such a header lies, and is refused before allocating for it.
  const uint64_t least_raw_bytes = uint64_t{image.height} * (1 + (uint64_t{image.width} + 7) / 8);
  if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide ||
      uint64_t{image.width} * image.height > kLargestPixels || least_raw_bytes > uint64_t{size} * kDeflateRatio) {
    png_image_free(&image);
    return false;
  }
  // B, G, R, A bytes are one little-endian 0xAARRGGBB word per pixel.
  image.format = PNG_FORMAT_BGRA;
  Surface result(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (uint32_t& pixel : result.pixels) pixel &= 0x00FFFFFF;
  *surface = std::move(result);
  return true;
}

bool Load_Png(const std::string& path, Surface* surface) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  // A PNG of the largest accepted picture compresses to far less than this.
  if (length <= 0 || length > (std::streamoff{1} << 30)) return false;
  file.seekg(0);
  std::vector<char> bytes(static_cast<size_t>(length));
  if (!file.read(bytes.data(), length)) return false;
  return Decode_Png(bytes.data(), bytes.size(), surface);
}

HBITMAP Load_Png_Bitmap(const std::string& path) {
  Surface surface;
  if (!Load_Png(path, &surface)) return nullptr;
  return Create_Bitmap(surface);
}

bool Save_Png(const Surface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height)
    return false;
  std::vector<uint8_t> rgb(surface.pixels.size() * 3);
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    const uint32_t pixel = surface.pixels[i];
    rgb[3 * i] = static_cast<uint8_t>(pixel >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(pixel >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(pixel);
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
  std::vector<uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
  return base::Write_File_Atomically(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), size));
}

bool Save_Png(HBITMAP bitmap, const std::string& path) {
  const Surface* surface = Bitmap_Surface(bitmap);
  return surface && Save_Png(*surface, path);
}

}  // namespace gdi
