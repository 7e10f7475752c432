/*
 * Turns PNG files into the byte layouts of bitmap, icon and cursor resources. Read_Png decodes a
 * file into top-down RGBA rows, and every writer walks those rows bottom-up, since the layouts
 * store the last row first. Icon_Image builds the image that Cursor_Image puts after a hot spot,
 * and Group_Directory writes a one-entry directory for such an image from the size and id it is
 * given. Info_Header writes the 40-byte header that the bitmap and icon layouts share.
 */
#include "images.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "lexer.h"

namespace rc {

namespace {

constexpr int kMaxSide = 1024;  // resource pictures are small; a larger one is a mistake

// The header's first field is its own size; then one plane, no compression, and zero for the
// resolution and important-colour fields. Icon images pass twice the picture's height.
void Info_Header(Writer& out, int width, int height, int bits, uint32_t image_size, uint32_t colours) {
  out.U32(40);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  out.U16(1);
  out.U16(static_cast<uint16_t>(bits));
  out.U32(0);  // BI_RGB
  out.U32(image_size);
  out.U32(0);
  out.U32(0);
  out.U32(colours);
  out.U32(0);
}

// Row length padded to a multiple of four bytes: (width * bits + 31) / 32 words of 4 bytes. For 10
// pixels at 4 bits, (40 + 31) / 32 = 2 words, 8 bytes; a 3-pixel row at 24 bits is (72 + 31) / 32
// = 3 words, 12 bytes.
uint32_t Stride(int width, int bits) {
  return static_cast<uint32_t>((width * bits + 31) / 32 * 4);
}

// Pixel (x, y) in the packed top-down buffer, 4 bytes each, with no bounds check.
const uint8_t* Pixel(const Rgba_Image& image, int x, int y) {
  return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

}  // namespace

Rgba_Image Read_Png(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  // The simplified libpng interface needs a zeroed struct with its version set.
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) throw Script_Error(path + ": not a readable PNG file");
  // Zero and oversized sides are refused before the pixel buffer is allocated.
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
    png_image_free(&png);
    throw Script_Error(path + ": picture size out of range");
  }
  // Asking for RGBA makes libpng convert any colour type and depth to 8-bit R, G, B, A, so
  // PNG_IMAGE_SIZE gives width * height * 4.
  png.format = PNG_FORMAT_RGBA;
  Rgba_Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // A zero row stride means packed rows with no padding, which Pixel relies on.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    throw Script_Error(path + ": damaged PNG file");
  }
  return image;
}

Bytes Bitmap_Dib(const Rgba_Image& image) {
  std::vector<uint32_t> palette;
  // Collects distinct colours, ignoring alpha, until a 17th appears; the loop condition and the
  // inner break both stop the scan then, so the palette size alone chooses 4 or 24 bits.
  for (int y = 0; y < image.height && palette.size() <= 16; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = Pixel(image, x, y);
      // R in the high byte and B in the low one is what makes the U32 below come out in
      // colour-table order.
      uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (std::find(palette.begin(), palette.end(), rgb) == palette.end()) palette.push_back(rgb);
      if (palette.size() > 16) break;
    }
  }
  const bool indexed = palette.size() <= 16;
  const int bits = indexed ? 4 : 24;
  const uint32_t stride = Stride(image.width, bits);
  Writer out;
  // The colour count is the palette size for 4-bit pictures and 0 for 24-bit ones, which have no
  // table.
  Info_Header(out, image.width, image.height, bits, stride * image.height, indexed ? static_cast<uint32_t>(palette.size()) : 0);
  if (indexed) {
    for (uint32_t rgb : palette) out.U32(rgb);  // RGBQUAD: blue, green, red, 0
  }
  for (int y = image.height - 1; y >= 0; --y) {
    // Zero-filled so the padding stays 0 and the nibbles can be set with |=.
    Bytes row(stride, 0);
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = Pixel(image, x, y);
      if (indexed) {
        uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        auto index = static_cast<uint8_t>(std::find(palette.begin(), palette.end(), rgb) - palette.begin());
        // Even x takes the high nibble and odd x the low one: x = 3 with index 5 sets row[1] |= 5.
        row[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
      } else {
        row[x * 3] = p[2];
        row[x * 3 + 1] = p[1];
        row[x * 3 + 2] = p[0];
      }
    }
    out.bytes.insert(out.bytes.end(), row.begin(), row.end());
  }
  return out.bytes;
}

Bytes Icon_Image(const Rgba_Image& image) {
  const uint32_t colour_stride = Stride(image.width, 32);
  const uint32_t mask_stride = Stride(image.width, 1);
  Writer out;
  // The colour rows and the mask rows make one image, so the height is doubled and the size covers
  // both.
  Info_Header(out, image.width, image.height * 2, 32, (colour_stride + mask_stride) * image.height, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = Pixel(image, x, y);
      // Alpha is cut at 128: a partly transparent pixel becomes either fully opaque (alpha 0xFF)
      // or fully transparent.
      const bool opaque = p[3] >= 128;
      out.U8(opaque ? p[2] : 0);
      out.U8(opaque ? p[1] : 0);
      out.U8(opaque ? p[0] : 0);
      out.U8(opaque ? 0xFF : 0);
    }
  }
  for (int y = image.height - 1; y >= 0; --y) {
    // One bit per pixel, the leftmost in the top bit: x = 9 sets 0x40 in row[1], and a 10-pixel
    // row pads to 4 bytes.
    Bytes row(mask_stride, 0);
    for (int x = 0; x < image.width; ++x) {
      if (Pixel(image, x, y)[3] < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.bytes.insert(out.bytes.end(), row.begin(), row.end());
  }
  return out.bytes;
}

Bytes Cursor_Image(const Rgba_Image& image, uint16_t hot_x, uint16_t hot_y) {
  Writer out;
  out.U16(hot_x);
  out.U16(hot_y);
  Bytes icon = Icon_Image(image);
  out.bytes.insert(out.bytes.end(), icon.begin(), icon.end());
  return out.bytes;
}

Bytes Group_Directory(const Rgba_Image& image, bool cursor, uint32_t image_size, uint16_t image_id) {
  Writer out;
  // Reserved 0, type 1 for icons or 2 for cursors, then an entry count of 1.
  out.U16(0);
  out.U16(cursor ? 2 : 1);
  out.U16(1);
  if (cursor) {
    // A cursor entry holds a 16-bit width and doubled height where an icon entry holds 8-bit
    // width, height, colour count and a reserved byte, so both entries are the same length.
    out.U16(static_cast<uint16_t>(image.width));
    out.U16(static_cast<uint16_t>(image.height * 2));
  } else {
    out.U8(static_cast<uint8_t>(image.width));  // 256 is written as 0
    out.U8(static_cast<uint8_t>(image.height));
    out.U8(0);  // colour count: more than 256
    out.U8(0);
  }
  out.U16(1);   // planes
  out.U16(32);  // bits per pixel
  out.U32(image_size);
  // The directory names the image by this id, so it must match the id the image resource is stored
  // under.
  out.U16(image_id);
  return out.bytes;
}

}  // namespace rc
