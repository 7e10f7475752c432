#pragma once
// Pictures of the resource script: PNG files turned into the platform's resource layouts.

#include <string>

#include "layouts.h"

namespace rc {

struct Rgba_Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // R, G, B, A per pixel, top row first
};

// Reads a PNG file (any colour type); throws Script_Error when it cannot.
Rgba_Image Read_Png(const std::string& path);

// A packed device-independent bitmap (BITMAPINFOHEADER, colour table, bottom-up rows): 4 bits
// per pixel when the picture has at most 16 colours, else 24. Transparency is dropped.
Bytes Bitmap_Dib(const Rgba_Image& image);
// An icon image (RT_ICON): the header with twice the height, 32-bit colour rows, then the AND
// mask (1 where the picture is transparent, alpha below 128), both bottom-up. Transparent pixels
// are black in the colour rows, so that drawing through the mask leaves the screen as it was.
Bytes Icon_Image(const Rgba_Image& image);
// A cursor image (RT_CURSOR): the hot spot (two 16-bit numbers) before an icon image.
Bytes Cursor_Image(const Rgba_Image& image, uint16_t hot_x, uint16_t hot_y);
// A one-image group directory (RT_GROUP_ICON or RT_GROUP_CURSOR) naming image `image_id`.
Bytes Group_Directory(const Rgba_Image& image, bool cursor, uint32_t image_size, uint16_t image_id);

}  // namespace rc
