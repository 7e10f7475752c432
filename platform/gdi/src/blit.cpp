// Bitmaps and block transfers between device contexts.

#include <cstdlib>
#include <cstring>
#include <optional>

#include "gdi/bitmap.h"
#include "raster.h"

namespace gdi::detail {
namespace {

// A bitmap is accepted only if each side is 1 to kLargestSide and the pixel count is at most
// kLargestPixels (2^26). For example, 8192 x 8192 is exactly 2^26 and passes, while 8192 x 8193 is
// refused.
constexpr int kLargestSide = 32768;
constexpr int64_t kLargestPixels = int64_t{1} << 26;

// The arguments are 64-bit so callers can pass values such as the absolute value of a 32-bit DIB
// height without overflow. The product cannot overflow because each side is checked first, which
// keeps it at or below 2^30.
bool Acceptable_Size(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide && width * height <= kLargestPixels;
}

// The new surface starts with every pixel 0. The monochrome flag is what Run_Transfer, SetDIBits
// and GetDeviceCaps later consult to decide two-level conversion.
HBITMAP New_Bitmap(int width, int height, bool monochrome) {
  auto* bitmap = new Bitmap;
  bitmap->surface = Surface(width, height, 0);
  bitmap->monochrome = monochrome;
  Register(bitmap);
  return Handle_Of<HBITMAP>(bitmap);
}

// Zero stays zero and every other value becomes kRgbMask, so a monochrome surface only ever holds
// these two values.
uint32_t To_Mono(uint32_t pixel) {
  return pixel == 0 ? 0 : kRgbMask;
}

// BitBlt repeats the destination size as the source size, StretchBlt passes its own source size,
// and TransparentBlt additionally sets the colour to skip.
struct Transfer {
  // Destination rectangle (logical, any sign of size) and source rectangle.
  int x, y, width, height;
  int source_x, source_y, source_width, source_height;
  DWORD rop;
  std::optional<uint32_t> transparent;  // source colour left out
};

// Fails only when the raster operation needs a source and none was given. Empty or fully clipped
// transfers report success without touching a pixel.
BOOL Run_Transfer(DC& dc, DC* source, const Transfer& t) {
  const bool uses_source = Rop_Uses_Source(t.rop);
  if (uses_source && !source) return FALSE;
  // This check runs after the missing-source check, so a source-using operation without a source
  // still fails even for a zero-sized rectangle.
  if (t.width == 0 || t.height == 0 || (uses_source && (t.source_width == 0 || t.source_height == 0))) return TRUE;
  const Target target = Target_Of(dc);

  // Normalize: negative sizes extend to the left or top; a sign difference between the two
  // rectangles mirrors.
  int x = t.x, y = t.y, width = t.width, height = t.height;
  int sx = t.source_x, sy = t.source_y, sw = t.source_width, sh = t.source_height;
  bool mirror_x = false, mirror_y = false;
  // Example: x 50 and width -10 become x 40 and width 10 with mirror_x set. If the source width is
  // also negative, mirror_x toggles back, so the two signs cancel and nothing is mirrored.
  if (width < 0) x += width, width = -width, mirror_x = !mirror_x;
  if (height < 0) y += height, height = -height, mirror_y = !mirror_y;
  if (sw < 0) sx += sw, sw = -sw, mirror_x = !mirror_x;
  if (sh < 0) sy += sh, sh = -sh, mirror_y = !mirror_y;

  // The unclipped rectangle is kept in full so that source_index counts offsets from the real
  // destination edge. If offsets were counted from the clipped edge, clipping would shift or
  // rescale the image.
  RECT dest = target.To_Surface(RECT{x, y, x + width, y + height});
  const RECT full = dest;
  if (!IntersectRect(&dest, &dest, &target.clip)) return TRUE;

  const Target source_target = source ? Target_Of(*source) : Target{};
  const Surface* source_surface = source ? source->surface : nullptr;
  const int source_left = sx + source_target.dx, source_top = sy + source_target.dy;
  // Only memory DCs carry a bitmap, so the memory test comes before reading bitmap->monochrome.
  const bool source_mono = source && source->memory && source->bitmap->monochrome;
  const bool dest_mono = dc.memory && dc.bitmap->monochrome;
  const uint32_t text = Pixel_From_Colorref(dc.state.text_color);
  const uint32_t background = Pixel_From_Colorref(dc.state.bk_color);
  const uint32_t source_background = source ? Pixel_From_Colorref(source->state.bk_color) : 0;
  // Bits 16 to 23 of a ternary raster operation hold its result table. The upper four entries
  // apply where the pattern bit is set and the lower four where it is clear; when both halves
  // match, the pattern cannot change the result.
  const unsigned table = (t.rop >> 16) & 0xFF;
  const bool uses_pattern = ((table >> 4) & 0x0F) != (table & 0x0F);
  const Brush& brush = *dc.state.brush;
  // With no source and only a null brush to supply the pattern, nothing can be drawn, so the call
  // succeeds early. With a source, the pattern input is simply 0.
  if (uses_pattern && brush.null && !uses_source) return TRUE;

  // Source columns and rows for each destination column and row (nearest pixel).
  const auto source_index = [](int offset, int dest_size, int source_size, bool mirror) {
    int index = static_cast<int>((static_cast<int64_t>(2 * offset + 1) * source_size) / (2 * int64_t{dest_size}));
    return mirror ? source_size - 1 - index : index;
  };
  // Source columns are the same for every row, so they are computed once per clipped destination
  // column.
  std::vector<int> columns(static_cast<size_t>(dest.right - dest.left));
  for (int col = dest.left; col < dest.right; ++col)
    columns[static_cast<size_t>(col - dest.left)] =
        uses_source ? source_left + source_index(col - full.left, width, sw, mirror_x) : 0;

  // A copy of the source rows when source and destination share a surface (scrolling).
  const bool same_surface = uses_source && source_surface == target.surface;
  // When source and destination share a surface, the whole source is copied first so every read
  // sees the pixels as they were before the transfer. Without the copy, an overlapping scroll
  // would read pixels it had already overwritten.
  const Surface snapshot = same_surface ? *source_surface : Surface();
  const Surface* read = same_surface ? &snapshot : source_surface;

  for (int row = dest.top; row < dest.bottom; ++row) {
    uint32_t* pixels = target.Row(row);
    const int source_row = uses_source ? source_top + source_index(row - full.top, height, sh, mirror_y) : 0;
    // Destination pixels whose source row or column falls outside the source surface are skipped
    // and keep their old value.
    if (uses_source && (source_row < 0 || source_row >= read->height)) continue;
    for (int col = dest.left; col < dest.right; ++col) {
      uint32_t s = 0;
      if (uses_source) {
        const int source_col = columns[static_cast<size_t>(col - dest.left)];
        if (source_col < 0 || source_col >= read->width) continue;
        s = read->Get_Pixel(source_col, source_row) & kRgbMask;
        // The transparent colour is compared with the masked raw source pixel, before any
        // monochrome conversion.
        if (t.transparent && s == *t.transparent) continue;
        // From a monochrome source, 0 takes the destination text colour and any other value takes
        // the background colour. Into a monochrome destination, source pixels equal to the source
        // DC's background colour become kRgbMask and all others become 0.
        if (source_mono && !dest_mono) {
          s = s ? background : text;
        } else if (dest_mono && !source_mono) {
          s = s == source_background ? kRgbMask : 0;
        }
      }
      const uint32_t p = uses_pattern && !brush.null ? Brush_Pixel(dc, brush, col, row) : 0;
      // A plain copy skips the operation table and writes the source pixel directly.
      uint32_t result = t.rop == SRCCOPY ? s : Apply_Rop3(t.rop, p, s, pixels[col]);
      if (dest_mono) result = To_Mono(result);
      pixels[col] = result;
    }
  }
  return TRUE;
}

// Pixels of a device-independent bitmap row, converted.
uint32_t Dib_Pixel(const uint8_t* row, int x, int bits, const RGBQUAD* colors, uint32_t color_count) {
  uint32_t index = 0;
  // At 1 bit the leftmost pixel is the top bit: x 10 reads byte 1, shifted right by 5. At 4 bits,
  // even x takes the high nibble. 24- and 32-bit pixels are stored blue, green, red and are
  // returned as 0xRRGGBB without using the colour table. Any other depth yields 0.
  switch (bits) {
    case 1:
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
      break;
    case 4:
      index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
      break;
    case 8:
      index = row[x];
      break;
    case 24:
      return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    case 32:
      return (uint32_t{row[4 * x + 2]} << 16) | (uint32_t{row[4 * x + 1]} << 8) | row[4 * x];
    default:
      return 0;
  }
  // An index past the colour table yields 0 instead of reading beyond it.
  if (index >= color_count) return 0;
  const RGBQUAD& c = colors[index];
  return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

namespace gdi {

// Returns null when the handle is not a registered bitmap.
Surface* Bitmap_Surface(HBITMAP handle) {
  auto* bitmap = Find_As<Bitmap>(handle, Kind::kBitmap);
  return bitmap ? &bitmap->surface : nullptr;
}

// The pixel vector must hold exactly width * height entries. Each value is masked to kRgbMask as
// it is copied, and the result is never monochrome.
HBITMAP Create_Bitmap(const Surface& surface) {
  if (!Acceptable_Size(surface.width, surface.height) ||
      surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height)
    return nullptr;
  HBITMAP handle = New_Bitmap(surface.width, surface.height, false);
  Surface* pixels = Bitmap_Surface(handle);
  for (size_t i = 0; i < surface.pixels.size(); ++i) pixels->pixels[i] = surface.pixels[i] & kRgbMask;
  return handle;
}

// A packed DIB is laid out as a header, then its colour table, then the pixel rows. *lines is
// zeroed first so every failure reports 0 converted lines.
HBITMAP Create_Bitmap_From_Packed_Dib(const void* data, size_t size, int* lines) {
  if (lines) *lines = 0;
  BITMAPINFOHEADER header{};
  if (!data || size < sizeof header) return nullptr;
  // The header is copied out because data need not be aligned for BITMAPINFOHEADER.
  std::memcpy(&header, data, sizeof header);
  const int bits = header.biBitCount;
  // biSize may exceed the basic header but must fit in size. INT32_MIN is refused, as SetDIBits
  // also refuses it.
  if (header.biSize < sizeof header || header.biSize > size || header.biCompression != BI_RGB ||
      header.biHeight == INT32_MIN || !Acceptable_Size(header.biWidth, std::abs(int64_t{header.biHeight})))
    return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return nullptr;
  // Palette depths use biClrUsed when it is non-zero and 2^bits otherwise. More than 256 entries,
  // or a table running past size, is refused.
  const uint64_t colors = bits <= 8 ? (header.biClrUsed ? header.biClrUsed : 1u << bits) : 0;
  if (colors > 256 || header.biSize + colors * 4 > size) return nullptr;
  // The header and colour table, aligned, as SetDIBits reads them.
  std::vector<uint32_t> info((header.biSize + colors * 4 + 3) / 4);
  std::memcpy(info.data(), data, header.biSize + colors * 4);
  const size_t pixels_offset = header.biSize + colors * 4;
  // DIB rows are padded to 32 bits. Example: width 10 at 24 bits is 240 bits, which rounds up to 8
  // words, or 32 bytes per row.
  const size_t stride = (static_cast<size_t>(header.biWidth) * bits + 31) / 32 * 4;
  const int64_t height = std::abs(int64_t{header.biHeight});
  // Width and depth are both at least 1, so the stride is never zero. The data must hold every
  // row, not just the ones that will be converted.
  const int64_t available = static_cast<int64_t>((size - pixels_offset) / stride);
  if (available < height) return nullptr;
  // The result is always a 32-bit colour bitmap, never monochrome, and it starts as all zeros.
  HBITMAP bitmap = CreateBitmap(header.biWidth, static_cast<int>(height), 1, 32, nullptr);
  if (!bitmap) return nullptr;
  // SetDIBits handles both bottom-up and top-down row order. Its count of handled lines is what
  // *lines reports.
  const int converted =
      SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), static_cast<const uint8_t*>(data) + pixels_offset,
                reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  if (lines) *lines = converted;
  return bitmap;
}

}  // namespace gdi

// Only one plane at 1, 24 or 32 bits is accepted, and 1 bit makes the bitmap monochrome. Without
// bits the bitmap stays all zeros.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (planes != 1 || !Acceptable_Size(width, height)) return nullptr;
  if (bits_per_pixel != 1 && bits_per_pixel != 24 && bits_per_pixel != 32) return nullptr;
  HBITMAP handle = New_Bitmap(width, height, bits_per_pixel == 1);
  if (!bits) return handle;
  Surface& surface = *Bitmap_Surface(handle);
  const auto* bytes = static_cast<const uint8_t*>(bits);
  // Rows are padded to 16 bits.
  const size_t stride = (static_cast<size_t>(width) * bits_per_pixel + 15) / 16 * 2;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bytes + stride * static_cast<size_t>(y);
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      if (bits_per_pixel == 1) {
        // The most significant bit is the leftmost pixel. Any set bit becomes kRgbMask.
        pixel = (row[x >> 3] & (0x80 >> (x & 7))) ? kRgbMask : 0;
      } else {
        const uint8_t* p = row + static_cast<size_t>(x) * (bits_per_pixel / 8);
        // Bytes are stored blue, green, red. At 32 bits the fourth byte is ignored.
        pixel = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      surface.Set_Pixel(x, y, pixel);
    }
  }
  return handle;
}

// The new bitmap is monochrome only when the DC is a memory DC whose selected bitmap is
// monochrome; otherwise it is colour.
HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  DC* dc = Find_DC(handle);
  if (!dc || !Acceptable_Size(width, height)) return nullptr;
  return New_Bitmap(width, height, dc->memory && dc->bitmap->monochrome);
}

// Only top-down (negative height) 32-bit BI_RGB sections without a file mapping are supported.
// *bits receives the surface's own pixel storage, so writes through it change the bitmap directly.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biHeight >= 0 ||
      !Acceptable_Size(header.biWidth, -int64_t{header.biHeight}))
    return nullptr;
  HBITMAP handle = New_Bitmap(header.biWidth, -header.biHeight, false);
  if (bits) *bits = Bitmap_Surface(handle)->pixels.data();
  return handle;
}

// Converts up to lines DIB rows starting at DIB row start; bits points at row start itself. The
// return value counts rows handled, including rows skipped because they fall below the bitmap.
int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  auto* bitmap = Find_As<Bitmap>(handle, Kind::kBitmap);
  if (!bitmap || !bits || !info || usage != DIB_RGB_COLORS) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int bit_count = header.biBitCount;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biHeight == INT32_MIN)
    return 0;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) return 0;
  const int64_t width = header.biWidth;
  const int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
  if (!Acceptable_Size(width, height)) return 0;
  // biClrUsed is capped at the depth's 2^bits entries.
  const uint32_t color_count =
      bit_count <= 8 ? (header.biClrUsed ? std::min<uint32_t>(header.biClrUsed, 1u << bit_count) : 1u << bit_count) : 0;
  // The colour table begins biSize bytes after the start of info.
  const auto* colors = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + header.biSize);
  const size_t stride = static_cast<size_t>((width * bit_count + 31) / 32 * 4);
  const bool bottom_up = header.biHeight > 0;
  if (start >= height) return 0;
  const int count = static_cast<int>(std::min<int64_t>(lines, height - start));
  Surface& surface = bitmap->surface;
  for (int i = 0; i < count; ++i) {
    const int64_t dib_line = static_cast<int64_t>(start) + i;  // counted from the first stored row
    // In a bottom-up DIB, row 0 is the bottom row. Example: height 4 and start 1 give surface row
    // 2 for the first line.
    const int64_t y = bottom_up ? height - 1 - dib_line : dib_line;
    if (y >= surface.height) continue;
    const auto* row = static_cast<const uint8_t*>(bits) + stride * static_cast<size_t>(i);
    // DIB rows wider than the bitmap are cut to the bitmap's width.
    for (int x = 0; x < std::min<int64_t>(width, surface.width); ++x) {
      uint32_t pixel = Dib_Pixel(row, x, bit_count, colors, color_count);
      // For a monochrome bitmap, only pixels exactly equal to kRgbMask stay set; every other
      // colour becomes 0.
      if (bitmap->monochrome) pixel = To_Mono(pixel == kRgbMask ? pixel : 0);
      surface.Set_Pixel(x, static_cast<int>(y), pixel);
    }
  }
  return count;
}

// A null source handle is allowed for operations that need no source; Run_Transfer fails it
// otherwise. A non-null handle that is not a DC fails at once.
BOOL BitBlt(HDC handle, int x, int y, int width, int height, HDC source_handle, int source_x, int source_y, DWORD rop) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  DC* source = Find_DC(source_handle);
  if (source_handle && !source) return FALSE;
  return Run_Transfer(*dc, source, Transfer{x, y, width, height, source_x, source_y, width, height, rop, {}});
}

BOOL StretchBlt(HDC handle, int x, int y, int width, int height, HDC source_handle, int source_x, int source_y,
                int source_width, int source_height, DWORD rop) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  DC* source = Find_DC(source_handle);
  if (source_handle && !source) return FALSE;
  return Run_Transfer(*dc, source,
                      Transfer{x, y, width, height, source_x, source_y, source_width, source_height, rop, {}});
}

// Both DCs are required and sizes may not be negative, so no mirroring happens. The copy is always
// a plain copy that skips the given colour.
BOOL TransparentBlt(HDC handle, int x, int y, int width, int height, HDC source_handle, int source_x, int source_y,
                    int source_width, int source_height, UINT transparent) {
  DC* dc = Find_DC(handle);
  DC* source = Find_DC(source_handle);
  if (!dc || !source || width < 0 || height < 0 || source_width < 0 || source_height < 0) return FALSE;
  return Run_Transfer(*dc, source,
                      Transfer{x, y, width, height, source_x, source_y, source_width, source_height, SRCCOPY,
                               Pixel_From_Colorref(transparent)});
}
