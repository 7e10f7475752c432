// LoadBitmap, LoadIcon, LoadCursor and LoadImage over a module's resources (system/resource.h);
// the stock icons are the window system's own resources (res/win.rc).

#include <strings.h>

#include "base/files.h"
#include "gdi/bitmap.h"
#include "gdi/png.h"
#include "gdi/wingdi.h"
#include "icons_internal.h"
#include "system/module.h"
#include "system/resource.h"

using namespace win::detail;

namespace {

// With a null module, LoadCursor accepts only numbers in the first range and LoadIcon only those
// in the second; other names fail.
constexpr int kFirstStockCursor = 32512, kLastStockCursor = 32650;
constexpr int kFirstStockIcon = 32512, kLastStockIcon = 32516;

// The module holding this code, found once from this function's own address; LoadIcon takes the
// stock icons from its resources.
HMODULE Window_System_Module() {
  static HMODULE module = sys::Module_Of_Address(reinterpret_cast<const void*>(&Window_System_Module));
  return module;
}

// 0 for a string name, so only numbered resources get a Cursor_Id.
int Number_Of(LPCSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : 0;
}

// Two steps: the group resource's directory picks the image number closest to cx by cy, then that
// RT_ICON or RT_CURSOR image is decoded at that size.
HICON Load_Icon_Resource(HMODULE module, LPCSTR name, bool is_icon, int cx, int cy, UINT flags) {
  HRSRC group = FindResourceA(module, name, is_icon ? RT_GROUP_ICON : RT_GROUP_CURSOR);
  if (!group) return nullptr;
  const int image_id = LookupIconIdFromDirectoryEx(static_cast<const BYTE*>(LockResource(LoadResource(module, group))),
                                                   SizeofResource(module, group), is_icon, cx, cy, flags);
  HRSRC image = image_id ? FindResourceA(module, MAKEINTRESOURCE(image_id), is_icon ? RT_ICON : RT_CURSOR) : nullptr;
  if (!image) return nullptr;
  HICON icon = CreateIconFromResourceEx(static_cast<const BYTE*>(LockResource(LoadResource(module, image))),
                                        SizeofResource(module, image), is_icon, 0x00030000, cx, cy, flags);
  if (icon) Set_Icon_Id(icon, Number_Of(name));
  return icon;
}

// The cache key holds no size, so once a name is loaded, later requests of any size get that first
// icon. A failed load caches nothing and is retried next time.
HICON Load_Shared(HMODULE module, LPCSTR name, bool is_icon, int cx, int cy, UINT flags) {
  const int type = is_icon ? IMAGE_ICON : IMAGE_CURSOR;
  const std::string key = Resource_Key(name);
  if (HICON found = Find_Shared(module, type, key)) return found;
  return Keep_Shared(module, type, key, Load_Icon_Resource(module, name, is_icon, cx, cy, flags));
}

HBITMAP Bitmap_From_File(const std::string& path) {
  // A name ending in ".png" in any case is read as PNG; anything else must be a file starting with
  // "BM".
  if (path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0) return gdi::Load_Png_Bitmap(path);
  // A .bmp file: the 14-byte file header, then a packed bitmap.
  auto bytes = base::Read_Whole_File(path);
  if (!bytes || bytes->size() < 14 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M') return nullptr;
  return gdi::Create_Bitmap_From_Packed_Dib(bytes->data() + 14, bytes->size() - 14, nullptr);
}

// LR_LOADTRANSPARENT, LR_LOADMAP3DCOLORS and LR_MONOCHROME on a freshly loaded bitmap.
HBITMAP Apply_Colour_Flags(HBITMAP bitmap, UINT flags) {
  gdi::Surface* pixels = gdi::Bitmap_Surface(bitmap);
  if (!pixels || pixels->pixels.empty()) return bitmap;
  // The first pixel gives the transparent colour; each test uses the pixel's original value, so a
  // colour remapped by LR_LOADMAP3DCOLORS is still matched as it was.
  const uint32_t corner = pixels->pixels[0];
  const auto sys = [](int index) { return gdi::Pixel_From_Colorref(GetSysColor(index)); };
  for (uint32_t& p : pixels->pixels) {
    const uint32_t original = p;
    if (flags & LR_LOADMAP3DCOLORS) {
      if (original == 0x808080) p = sys(COLOR_3DSHADOW);
      else if (original == 0xC0C0C0) p = sys(COLOR_3DFACE);
      else if (original == 0xDFDFDF) p = sys(COLOR_3DLIGHT);
    }
    if ((flags & LR_LOADTRANSPARENT) && original == corner)
      p = sys((flags & LR_LOADMAP3DCOLORS) ? COLOR_3DFACE : COLOR_WINDOW);
  }
  if (!(flags & LR_MONOCHROME)) return bitmap;
  HBITMAP mono = CreateBitmap(pixels->width, pixels->height, 1, 1, nullptr);
  gdi::Surface* out = gdi::Bitmap_Surface(mono);
  for (size_t i = 0; i < pixels->pixels.size(); ++i) {
    const uint32_t p = pixels->pixels[i];
    // Weights red 30, green 59, blue 11 percent: pure red gives 76, so black, and 0x808080 gives
    // 128, so white.
    const uint32_t luminance = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
    out->pixels[i] = luminance >= 128 ? 0xFFFFFF : 0;
  }
  // The colour bitmap is freed; the caller gets only the monochrome one.
  DeleteObject(bitmap);
  return mono;
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
  if (!instance || !name) return nullptr;  // the platform's own OBM_ bitmaps are not provided
  HRSRC found = FindResourceA(instance, name, RT_BITMAP);
  if (!found) return nullptr;
  return gdi::Create_Bitmap_From_Packed_Dib(LockResource(LoadResource(instance, found)), SizeofResource(instance, found),
                                            nullptr);
}

// With a null module the stock icons come from the window system module's resources. Every result
// is shared, so DestroyIcon refuses it.
HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance) {
    const int id = Number_Of(name);
    if (id < kFirstStockIcon || id > kLastStockIcon) return nullptr;
    instance = Window_System_Module();
  }
  return Load_Shared(instance, name, true, 0, 0, 0);
}

// With a null module the result is an image-less stock cursor.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!name) return nullptr;
  if (!instance) {
    const int id = Number_Of(name);
    return id >= kFirstStockCursor && id <= kLastStockCursor ? Stock_Cursor(id) : nullptr;
  }
  return Load_Shared(instance, name, false, 0, 0, 0);
}

// Bitmaps come from a file or the module, icons and cursors from resources only. With a null
// module the stock path is taken and cx, cy and flags are ignored. LR_DEFAULTSIZE fills only zero
// sizes; without LR_SHARED each call makes a new icon for the caller to destroy.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (type == IMAGE_BITMAP) {
    HBITMAP bitmap = (flags & LR_LOADFROMFILE) ? (IS_INTRESOURCE(name) ? nullptr : Bitmap_From_File(name))
                                               : LoadBitmap(instance, name);
    return bitmap ? Apply_Colour_Flags(bitmap, flags) : nullptr;
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return nullptr;
  const bool is_icon = type == IMAGE_ICON;
  if (flags & LR_LOADFROMFILE) return nullptr;  // icons and cursors come from resources only
  if (!instance) return is_icon ? LoadIcon(nullptr, name) : LoadCursor(nullptr, name);
  if (flags & LR_DEFAULTSIZE) {
    if (!cx) cx = GetSystemMetrics(is_icon ? SM_CXICON : SM_CXCURSOR);
    if (!cy) cy = GetSystemMetrics(is_icon ? SM_CYICON : SM_CYCURSOR);
  }
  if (flags & LR_SHARED) return Load_Shared(instance, name, is_icon, cx, cy, flags);
  return Load_Icon_Resource(instance, name, is_icon, cx, cy, flags);
}
