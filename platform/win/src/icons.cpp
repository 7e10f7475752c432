// Icons and cursors: a mask and a colour bitmap with a hot spot, made from pixels or from the
// RT_ICON/RT_CURSOR images of a module's resources; stock cursors by number.

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gdi/bitmap.h"
#include "gdi/wingdi.h"
#include "icons_internal.h"
#include "system/resource.h"
#include "win/headless.h"
#include "win/resources.h"

namespace win::detail {

namespace {

// One icon or cursor behind an HICON, whose value is this object's address; the registry's live
// set says which addresses are current. The two bitmaps belong to it and are freed with it.
struct Icon {
  bool is_icon = true;
  POINT hotspot{};
  int width = 0;
  int height = 0;
  HBITMAP mask = nullptr;    // monochrome; null for a stock cursor
  HBITMAP colour = nullptr;  // null for a stock cursor
  int id = 0;                // the stock number or resource number (Cursor_Id), 0 for others
  // Set by Keep_Shared once this icon is the cached one for a key; DestroyIcon then refuses it, so
  // it stays until the process ends.
  bool shared = false;
};

// All under one mutex: `live` holds every icon handed out as a handle, so a handle can be checked
// before use; `shared` maps a loader's key to the icon it returned, with stock cursors under a
// null module.
struct Icons {
  std::mutex mutex;
  std::set<Icon*> live;
  std::map<std::tuple<HMODULE, int, std::string>, HICON> shared;  // (module, type, name)
};

Icons& Reg() {
  static Icons* icons = new Icons;  // shared icons live as long as the process
  return *icons;
}

// A copy of a bitmap's pixels at another size (nearest pixel), monochrome when `mono`.
HBITMAP Scaled_Copy(HBITMAP source, int cx, int cy, bool mono) {
  const gdi::Surface* from = gdi::Bitmap_Surface(source);
  // Null for a handle without a surface or for a non-positive size, so callers test a single
  // result.
  if (!from || cx <= 0 || cy <= 0) return nullptr;
  HBITMAP copy = CreateBitmap(cx, cy, 1, mono ? 1 : 32, nullptr);
  gdi::Surface* to = gdi::Bitmap_Surface(copy);
  if (!to) return nullptr;
  // Each target pixel takes the source pixel at the proportional position, rounded down: shrinking
  // 32 columns to 16 samples source columns 0, 2, 4 and so on, and growing 16 to 32 repeats each
  // column twice.
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) to->Set_Pixel(x, y, from->Get_Pixel(x * from->width / cx, y * from->height / cy));
  return copy;
}

// Ownership passes to the registry and the address becomes the handle; after this only DestroyIcon
// or Keep_Shared free the icon.
HICON Register(std::unique_ptr<Icon> icon) {
  Icons& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  Icon* raw = icon.release();
  reg.live.insert(raw);
  return reinterpret_cast<HICON>(raw);
}

// The icon behind a handle, or null; the registry lock must be held.
Icon* Find_Locked(HICON handle) {
  // A handle not in the live set, one already destroyed included, gives null without being
  // dereferenced.
  auto* icon = reinterpret_cast<Icon*>(handle);
  return Reg().live.count(icon) ? icon : nullptr;
}

// Little-endian reads byte by byte, so resource data needs no alignment and host byte order does
// not matter: bytes 0x34 0x12 read as 0x1234.
uint16_t Le16(const BYTE* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const BYTE* p) {
  return Le16(p) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}

}  // namespace

std::string Number_Key(uintptr_t number) {
  std::string key = "#";
  key += std::to_string(number);
  return key;
}

// Names are upper-cased so the lookup ignores case: "MyIcon" and "MYICON" find one cache entry.
std::string Resource_Key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return Number_Key(reinterpret_cast<uintptr_t>(name));
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The cached handle is returned without a live-set check; nothing in this file frees an icon
// marked shared.
HICON Find_Shared(HMODULE module, int type, const std::string& key) {
  Icons& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto it = reg.shared.find({module, type, key});
  return it == reg.shared.end() ? nullptr : it->second;
}

// A null icon, from a failed load, is passed through and nothing is cached, so a later call tries
// the load again.
HICON Keep_Shared(HMODULE module, int type, const std::string& key, HICON icon) {
  if (!icon) return nullptr;
  Icons& reg = Reg();
  std::lock_guard<std::mutex> lock(reg.mutex);
  auto [it, added] = reg.shared.emplace(std::make_tuple(module, type, key), icon);
  if (!added) {
    // Another thread loaded it meanwhile: keep the first one.
    Icon* mine = Find_Locked(icon);
    reg.live.erase(mine);
    DeleteObject(mine->mask);
    DeleteObject(mine->colour);
    delete mine;
    return it->second;
  }
  // Marked under the same lock as the insertion, so DestroyIcon cannot free the icon between its
  // caching and this flag.
  Find_Locked(icon)->shared = true;
  return icon;
}

// The cursor has no bitmaps and a 32 by 32 size; DrawIconEx draws nothing for it, and its number,
// read back by Cursor_Id, is what identifies it. Two calls with one number return one handle.
HCURSOR Stock_Cursor(int id) {
  const std::string key = Number_Key(static_cast<uintptr_t>(id));
  if (HICON found = Find_Shared(nullptr, IMAGE_CURSOR, key)) return found;
  auto icon = std::make_unique<Icon>();
  icon->is_icon = false;
  icon->width = icon->height = 32;
  icon->id = id;
  return Keep_Shared(nullptr, IMAGE_CURSOR, key, Register(std::move(icon)));
}

// An unknown handle is ignored.
void Set_Icon_Id(HICON handle, int id) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  if (Icon* icon = Find_Locked(handle)) icon->id = id;
}

}  // namespace win::detail

using namespace win::detail;

// The caller's bitmaps are copied at the mask's size, so the caller keeps and still frees its own.
// Without a colour bitmap the mask holds the AND mask in its top half and the XOR image below, so
// a 32 by 64 mask makes a 32 by 32 icon.
HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info || !info->hbmMask) return nullptr;
  const gdi::Surface* mask = gdi::Bitmap_Surface(info->hbmMask);
  if (!mask) return nullptr;
  auto icon = std::make_unique<Icon>();
  icon->is_icon = info->fIcon != FALSE;
  icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
  icon->width = mask->width;
  icon->height = info->hbmColor ? mask->height : mask->height / 2;
  if (icon->height <= 0) return nullptr;
  icon->mask = Scaled_Copy(info->hbmMask, icon->width, icon->height, true);
  if (info->hbmColor) {
    icon->colour = Scaled_Copy(info->hbmColor, icon->width, icon->height, false);
  } else {
    // A monochrome icon: the AND mask above the XOR image in one bitmap.
    icon->colour = CreateBitmap(icon->width, icon->height, 1, 32, nullptr);
    gdi::Surface* colour = gdi::Bitmap_Surface(icon->colour);
    for (int y = 0; y < icon->height; ++y)
      for (int x = 0; x < icon->width; ++x) colour->Set_Pixel(x, y, mask->Get_Pixel(x, y + icon->height));
  }
  // Either copy failing means no icon; whichever copy was made is freed.
  if (!icon->mask || !icon->colour) {
    DeleteObject(icon->mask);
    DeleteObject(icon->colour);
    return nullptr;
  }
  return Register(std::move(icon));
}

// The bitmaps returned are fresh copies that the caller must delete; a stock cursor gives two null
// bitmaps. An icon reports its centre as hot spot, 16,16 for a 32 by 32 icon, while a cursor
// reports its stored one.
BOOL GetIconInfo(HICON handle, ICONINFO* info) {
  if (!info) return FALSE;
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Icon* icon = Find_Locked(handle);
  if (!icon) return FALSE;
  info->fIcon = icon->is_icon;
  info->xHotspot = static_cast<DWORD>(icon->is_icon ? icon->width / 2 : icon->hotspot.x);
  info->yHotspot = static_cast<DWORD>(icon->is_icon ? icon->height / 2 : icon->hotspot.y);
  info->hbmMask = icon->mask ? Scaled_Copy(icon->mask, icon->width, icon->height, true) : nullptr;
  info->hbmColor = icon->colour ? Scaled_Copy(icon->colour, icon->width, icon->height, false) : nullptr;
  return TRUE;
}

// The copy is built from GetIconInfo's own copies, which are freed after, so it shares no bitmap
// with the original and is never marked shared.
HICON CopyIcon(HICON handle) {
  ICONINFO info;
  if (!GetIconInfo(handle, &info)) return nullptr;
  if (!info.hbmMask) return handle;  // a stock cursor is its own copy
  HICON copy = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return copy;
}

// The icon leaves the live set under the lock and is freed after it; once removed no other thread
// can find it. FALSE for unknown, already destroyed and shared handles.
BOOL DestroyIcon(HICON handle) {
  Icon* icon;
  {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    icon = Find_Locked(handle);
    if (!icon || icon->shared) return FALSE;  // shared icons are the loader's
    Reg().live.erase(icon);
  }
  DeleteObject(icon->mask);
  DeleteObject(icon->colour);
  delete icon;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  return DestroyIcon(cursor);
}

// Reads one RT_ICON or RT_CURSOR image; a cursor's begins with two 16-bit hot spot coordinates. A
// cx or cy of 0 keeps the image's own size.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL is_icon, DWORD, int cx, int cy, UINT) {
  if (!bits) return nullptr;
  POINT hotspot{};
  if (!is_icon) {
    if (size < 4) return nullptr;
    hotspot = POINT{Le16(bits), Le16(bits + 2)};
    bits += 4;
    size -= 4;
  }
  // A BITMAPINFOHEADER of twice the image's height, its colour table, the colour rows, the mask rows.
  if (size < 40) return nullptr;
  const uint32_t header_size = Le32(bits);
  const auto width = static_cast<int32_t>(Le32(bits + 4));
  const auto double_height = static_cast<int32_t>(Le32(bits + 8));
  const int bit_count = Le16(bits + 14);
  const uint32_t colours_used = Le32(bits + 32);
  // Refuses a header larger than the data, a width outside 1 to 256, a doubled height that is odd
  // or above 512, and any compression (the 32-bit field at offset 16 must be 0).
  if (header_size < 40 || header_size > size || width <= 0 || width > 256 || double_height <= 0 ||
      double_height > 512 || double_height % 2 || Le32(bits + 16) != 0)
    return nullptr;
  if (bit_count != 1 && bit_count != 4 && bit_count != 8 && bit_count != 24 && bit_count != 32) return nullptr;
  const int height = double_height / 2;
  // Worked: width 32, 4 bits, 32 rows, no colours-used count: palette 16 * 4 = 64 bytes, colour
  // rows (32*4+31)/32*4 = 16 bytes, so 512; mask rows (32+31)/32*4 = 4 bytes; colour_end 40+64+512
  // = 616, and 616 + 4*32 = 744 bytes must be present. 64-bit sums keep this from overflowing.
  const uint64_t palette = bit_count <= 8 ? (colours_used ? colours_used : (1u << bit_count)) * 4ull : 0;
  if (bit_count <= 8 && colours_used > (1u << bit_count)) return nullptr;
  const uint64_t colour_bytes = static_cast<uint64_t>((width * bit_count + 31) / 32 * 4) * height;
  const uint64_t mask_stride = static_cast<uint64_t>((width + 31) / 32 * 4);
  const uint64_t colour_end = header_size + palette + colour_bytes;
  if (colour_end + mask_stride * height > size) return nullptr;

  // The colour image as a packed bitmap of the image's own height.
  std::vector<BYTE> dib(bits, bits + colour_end);
  // The copied header gets the image's real height, since the stored one counts the mask rows too,
  // and a zero image size so the bitmap code works it out.
  dib[8] = static_cast<BYTE>(height);
  dib[9] = static_cast<BYTE>(height >> 8);
  dib[10] = dib[11] = 0;
  std::memset(&dib[20], 0, 4);  // biSizeImage: computed
  ICONINFO info{is_icon, static_cast<DWORD>(hotspot.x), static_cast<DWORD>(hotspot.y), nullptr, nullptr};
  info.hbmColor = gdi::Create_Bitmap_From_Packed_Dib(dib.data(), dib.size(), nullptr);
  info.hbmMask = CreateBitmap(width, height, 1, 1, nullptr);
  if (!info.hbmColor || !info.hbmMask) {
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return nullptr;
  }
  gdi::Surface* mask = gdi::Bitmap_Surface(info.hbmMask);
  const BYTE* rows = bits + colour_end;
  // Mask rows are stored bottom-up, one bit per pixel with the leftmost pixel in the high bit; a
  // set bit becomes white, a clear bit black.
  for (int y = 0; y < height; ++y) {
    const BYTE* row = rows + mask_stride * static_cast<uint64_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) mask->Set_Pixel(x, y, (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0);
  }
  // Scales only when a requested size differs, and the hot spot scales in proportion: x 16 in a
  // 32-wide cursor becomes 24 at 48 wide.
  if ((cx > 0 && cx != width) || (cy > 0 && cy != height)) {
    const int to_cx = cx > 0 ? cx : width, to_cy = cy > 0 ? cy : height;
    HBITMAP colour = Scaled_Copy(info.hbmColor, to_cx, to_cy, false);
    HBITMAP scaled_mask = Scaled_Copy(info.hbmMask, to_cx, to_cy, true);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    info.hbmColor = colour;
    info.hbmMask = scaled_mask;
    info.xHotspot = info.xHotspot * to_cx / width;
    info.yHotspot = info.yHotspot * to_cy / height;
  }
  // CreateIconIndirect takes copies, so the bitmaps made here are freed on every path.
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

// Reads an RT_GROUP_ICON or RT_GROUP_CURSOR directory: a 6-byte header (reserved 0, type 1 for
// icons or 2 for cursors, count) and count 14-byte entries, each with its image's resource number
// at offset 12. Returns 0 when the directory is unusable.
int LookupIconIdFromDirectoryEx(const BYTE* directory, DWORD size, BOOL is_icon, int cx, int cy, UINT) {
  if (!directory || size < 6 || Le16(directory) != 0 || Le16(directory + 2) != (is_icon ? 1 : 2)) return 0;
  const int count = Le16(directory + 4);
  // Dividing rather than multiplying checks that all entries lie inside the data without
  // overflowing count * 14.
  if (count == 0 || (size - 6) / 14 < static_cast<DWORD>(count)) return 0;
  if (cx <= 0) cx = GetSystemMetrics(is_icon ? SM_CXICON : SM_CXCURSOR);
  if (cy <= 0) cy = GetSystemMetrics(is_icon ? SM_CYICON : SM_CYCURSOR);
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = directory + 6 + 14 * i;
    int width, height;
    if (is_icon) {
      // An icon entry's width or height byte of 0 stands for 256; a cursor entry holds 16-bit
      // values with the height doubled.
      width = entry[0] ? entry[0] : 256;
      height = entry[1] ? entry[1] : 256;
    } else {
      width = Le16(entry);
      height = Le16(entry + 2) / 2;
    }
    // Closest by summed width and height difference, ties keeping the earlier entry: wanting 32 by
    // 32 among 16, 32 and 48 gives distances 32, 0 and 32, so the 32 entry wins.
    const long distance = std::labs(width - cx) + std::labs(height - cy);
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best = Le16(entry + 12);
    }
  }
  return best;
}

// Copies what it needs under the lock and draws without it; a stock cursor, having no mask, draws
// nothing and returns FALSE. Zero sizes fall back to the system icon size with DI_DEFAULTSIZE,
// otherwise to the icon's own.
BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH flicker_free, UINT flags) {
  HBITMAP mask, colour;
  int width, height;
  {
    std::lock_guard<std::mutex> lock(Reg().mutex);
    Icon* icon = Find_Locked(handle);
    if (!icon || !icon->mask) return FALSE;
    mask = icon->mask;
    colour = icon->colour;
    width = icon->width;
    height = icon->height;
  }
  if (flags & DI_DEFAULTSIZE) {
    cx = cx ? cx : GetSystemMetrics(SM_CXICON);
    cy = cy ? cy : GetSystemMetrics(SM_CYICON);
  }
  if (cx <= 0) cx = width;
  if (cy <= 0) cy = height;
  // Neither DI_MASK nor DI_IMAGE means both.
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  if (flicker_free) {
    RECT area{x, y, x + cx, y + cy};
    FillRect(dc, &area, flicker_free);
  }
  HDC memory = CreateCompatibleDC(dc);
  // The mask goes through the text and background colours: black keeps, white clears.
  const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(memory, mask);
  // With both parts the mask is ANDed in and the image XORed over it; the image alone is copied
  // over whatever is there.
  if (flags & DI_MASK) StretchBlt(dc, x, y, cx, cy, memory, 0, 0, width, height, SRCAND);
  SelectObject(memory, colour);
  if (flags & DI_IMAGE) StretchBlt(dc, x, y, cx, cy, memory, 0, 0, width, height, (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace win {

// `size` may be null to test a handle only.
bool Icon_Size(HICON handle, SIZE* size) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Icon* icon = Find_Locked(handle);
  if (!icon) return false;
  if (size) *size = SIZE{icon->width, icon->height};
  return true;
}

// The stock or resource number; 0 for unknown handles and for icons made from pixels.
int Cursor_Id(HCURSOR cursor) {
  std::lock_guard<std::mutex> lock(Reg().mutex);
  Icon* icon = Find_Locked(cursor);
  return icon ? icon->id : 0;
}

}  // namespace win
