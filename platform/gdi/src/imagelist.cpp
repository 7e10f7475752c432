// Image lists.

#include "gdi/imagelist.h"

#include <optional>
#include <vector>

#include "raster.h"

namespace gdi::detail {
namespace {

struct Image {
  Surface pixels;
  std::vector<bool> transparent;
};

struct ImageList : Object {
  ImageList() : Object(Kind::kImageList) {}
  int width = 0;
  int height = 0;
  bool masked = false;
  COLORREF background = CLR_NONE;
  std::vector<Image> images;
};

ImageList* Find_List(HIMAGELIST handle) {
  return Find_As<ImageList>(handle, Kind::kImageList);
}

// Cuts a strip into images; is_transparent(x, y) tells the strip's transparent pixels.
template <typename Transparent>
int Add_Strip(ImageList& list, const Surface& strip, Transparent is_transparent) {
  const int count = std::max(1, strip.width / list.width);
  const int first = static_cast<int>(list.images.size());
  for (int n = 0; n < count; ++n) {
    Image image;
    image.pixels = Surface(list.width, list.height, 0);
    image.transparent.assign(static_cast<size_t>(list.width) * list.height, list.masked);
    for (int y = 0; y < std::min(list.height, strip.height); ++y)
      for (int x = 0; x < list.width; ++x) {
        const int sx = n * list.width + x;
        if (sx >= strip.width) break;
        image.pixels.Set_Pixel(x, y, strip.Get_Pixel(sx, y) & kRgbMask);
        image.transparent[static_cast<size_t>(y) * list.width + x] = list.masked && is_transparent(sx, y);
      }
    list.images.push_back(std::move(image));
  }
  return first;
}

uint32_t Mix(uint32_t a, uint32_t b, int percent_b) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    result |= static_cast<uint32_t>((ca * (100 - percent_b) + cb * percent_b + 50) / 100) << shift;
  }
  return result;
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int, int) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
  auto* list = new ImageList;
  list->width = width;
  list->height = height;
  list->masked = flags & ILC_MASK;
  Register(list);
  return Handle_Of<HIMAGELIST>(list);
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
  if (!Find_List(handle)) return FALSE;
  delete Unregister(handle);
  return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image_handle, HBITMAP mask_handle) {
  ImageList* list = Find_List(handle);
  auto* image = Find_As<Bitmap>(image_handle, Kind::kBitmap);
  if (!list || !image) return -1;
  auto* mask = Find_As<Bitmap>(mask_handle, Kind::kBitmap);
  return Add_Strip(*list, image->surface, [&](int x, int y) {
    return mask && x < mask->surface.width && y < mask->surface.height &&
           (mask->surface.Get_Pixel(x, y) & kRgbMask) == kRgbMask;
  });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image_handle, COLORREF mask_color) {
  ImageList* list = Find_List(handle);
  auto* image = Find_As<Bitmap>(image_handle, Kind::kBitmap);
  if (!list || !image) return -1;
  const uint32_t key = Pixel_From_Colorref(mask_color);
  const Surface& strip = image->surface;
  return Add_Strip(*list, strip, [&](int x, int y) { return (strip.Get_Pixel(x, y) & kRgbMask) == key; });
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  ImageList* list = Find_List(handle);
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* width, int* height) {
  ImageList* list = Find_List(handle);
  if (!list) return FALSE;
  if (width) *width = list->width;
  if (height) *height = list->height;
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  ImageList* list = Find_List(handle);
  if (!list) return FALSE;
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  ImageList* list = Find_List(handle);
  return list ? std::exchange(list->background, color) : CLR_NONE;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  ImageList* list = Find_List(handle);
  return list ? list->background : CLR_NONE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc_handle, int x, int y, UINT style) {
  ImageList* list = Find_List(handle);
  DC* dc = Find_DC(dc_handle);
  if (!list || !dc || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
  const Image& image = list->images[static_cast<size_t>(index)];
  const Target target = Target_Of(*dc);

  std::optional<uint32_t> under;  // colour drawn under transparent pixels, if any
  if (!(style & ILD_TRANSPARENT) && list->background != CLR_NONE)
    under = Pixel_From_Colorref(list->background == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : list->background);
  const uint32_t highlight = Pixel_From_Colorref(GetSysColor(COLOR_HIGHLIGHT));
  const int blend = (style & ILD_SELECTED) ? 50 : (style & ILD_FOCUS) ? 25 : 0;

  for (int row = 0; row < list->height; ++row)
    for (int col = 0; col < list->width; ++col) {
      const bool clear = image.transparent[static_cast<size_t>(row) * list->width + col];
      uint32_t pixel;
      if (style & ILD_MASK) {
        pixel = clear ? kRgbMask : 0;
      } else if (clear) {
        if (!under) continue;
        pixel = *under;
      } else {
        pixel = image.pixels.Get_Pixel(col, row);
        if (blend) pixel = Mix(pixel, highlight, blend);
      }
      Plot(target, x + col + target.dx, y + row + target.dy, pixel, R2_COPYPEN);
    }
  return TRUE;
}
