// The object registry, stock objects, pens, brushes, fonts, regions, selection and deletion,
// and the system colours.

#include "objects.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace gdi::detail {
namespace {

// Function-local statics are built on first use, so Register and Find work even when called from
// another file's static initialisation; the registry and its lock are never destroyed before a
// caller that reaches them.
std::mutex& Registry_Lock() {
  static std::mutex lock;
  return lock;
}
// Addresses of every live object. A handle is valid exactly while its address is in this set, so
// Find and Unregister refuse handles that were never registered or were already deleted.
std::unordered_set<const void*>& Registry() {
  static std::unordered_set<const void*> live;
  return live;
}

// Indexed by the system colour index passed to GetSysColor and GetSysColorBrush; any index outside
// 0..30 is refused by both.
constexpr int kSysColorCount = 31;
constexpr COLORREF kClassicColors[kSysColorCount] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // gray text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(192, 192, 192),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
    RGB(180, 180, 180),  // (unused)
    RGB(0, 0, 128),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(180, 180, 180),  // inactive caption gradient
    RGB(0, 0, 128),      // menu highlight
    RGB(192, 192, 192),  // menu bar
};

// Marks the object as stock before registering it, so Delete reports success on it without freeing
// it.
template <typename T>
T* Make_Stock(T* object) {
  object->stock = true;
  Register(object);
  return object;
}

Pen* New_Stock_Pen(int style, COLORREF color) {
  auto* pen = new Pen;
  pen->style = style;
  pen->color = color;
  return Make_Stock(pen);
}

Brush* New_Stock_Brush(COLORREF color, bool null) {
  auto* brush = new Brush;
  brush->color = color;
  brush->null = null;
  return Make_Stock(brush);
}

Font* New_Stock_Font(int height, int weight, const char* face) {
  auto* font = new Font;
  font->logfont.lfHeight = height;
  font->logfont.lfWeight = weight;
  // Copies at most LF_FACESIZE - 1 characters into a zero-initialised LOGFONTA, so the last byte
  // stays the terminator even for a long face name.
  std::strncpy(font->logfont.lfFaceName, face, LF_FACESIZE - 1);
  return Make_Stock(font);
}

// Every stock object, built together on first use. table is indexed by the GetStockObject
// constants; any slot not assigned below stays null. sys_brushes holds one brush per system
// colour, in kClassicColors order.
struct StockObjects {
  std::array<Object*, 20> table{};
  std::array<Brush*, kSysColorCount> sys_brushes{};
  Bitmap* default_bitmap = nullptr;

  StockObjects() {
    table[WHITE_BRUSH] = New_Stock_Brush(RGB(255, 255, 255), false);
    table[LTGRAY_BRUSH] = New_Stock_Brush(RGB(192, 192, 192), false);
    table[GRAY_BRUSH] = New_Stock_Brush(RGB(128, 128, 128), false);
    table[DKGRAY_BRUSH] = New_Stock_Brush(RGB(64, 64, 64), false);
    table[BLACK_BRUSH] = New_Stock_Brush(RGB(0, 0, 0), false);
    table[NULL_BRUSH] = New_Stock_Brush(0, true);
    table[WHITE_PEN] = New_Stock_Pen(PS_SOLID, RGB(255, 255, 255));
    table[BLACK_PEN] = New_Stock_Pen(PS_SOLID, RGB(0, 0, 0));
    table[NULL_PEN] = New_Stock_Pen(PS_NULL, 0);
    table[OEM_FIXED_FONT] = New_Stock_Font(12, FW_NORMAL, "Courier New");
    table[ANSI_FIXED_FONT] = New_Stock_Font(13, FW_NORMAL, "Courier New");
    table[ANSI_VAR_FONT] = New_Stock_Font(-11, FW_NORMAL, "MS Sans Serif");
    table[SYSTEM_FONT] = New_Stock_Font(16, FW_BOLD, "System");
    table[DEVICE_DEFAULT_FONT] = New_Stock_Font(16, FW_BOLD, "System");
    table[SYSTEM_FIXED_FONT] = New_Stock_Font(16, FW_NORMAL, "Courier New");
    table[DEFAULT_GUI_FONT] = New_Stock_Font(-11, FW_NORMAL, "MS Shell Dlg");
    auto* dc_brush = New_Stock_Brush(RGB(255, 255, 255), false);
    // Marked so drawing code takes the colour from the DC's dc_brush_color instead of the brush's
    // own colour; the pen below works the same way with dc_pen_color.
    dc_brush->dc_brush = true;
    table[DC_BRUSH] = dc_brush;
    auto* dc_pen = New_Stock_Pen(PS_SOLID, 0);
    dc_pen->dc_pen = true;
    table[DC_PEN] = dc_pen;
    for (int i = 0; i < kSysColorCount; ++i) sys_brushes[i] = New_Stock_Brush(kClassicColors[i], false);
    default_bitmap = new Bitmap;
    // A 1 x 1 monochrome bitmap; SelectObject lets any number of DCs select it at once.
    default_bitmap->surface = Surface(1, 1, 0);
    default_bitmap->monochrome = true;
    Make_Stock(default_bitmap);
  }
};

StockObjects& Stock() {
  // The first caller builds all stock objects; the language runs this initialiser once even when
  // several threads call at the same time.
  static StockObjects* objects = new StockObjects;  // lives as long as the process
  return *objects;
}

}  // namespace

void Register(Object* object) {
  std::lock_guard guard(Registry_Lock());
  Registry().insert(object);
}

Object* Unregister(const void* handle) {
  std::lock_guard guard(Registry_Lock());
  // erase returns the number removed, so 0 means the handle was not live and nothing is handed
  // back.
  if (Registry().erase(handle) == 0) return nullptr;
  return static_cast<Object*>(const_cast<void*>(handle));
}

Object* Find(const void* handle) {
  // A null handle is refused before taking the lock.
  if (!handle) return nullptr;
  std::lock_guard guard(Registry_Lock());
  if (!Registry().contains(handle)) return nullptr;
  return static_cast<Object*>(const_cast<void*>(handle));
}

// Both accept null because a DC state may hold no object in a slot. The count is atomic, so DCs on
// different threads can change it without this lock.
void Retain(Object* object) {
  if (object) ++object->selections;
}
void Release(Object* object) {
  if (object) --object->selections;
}
void Retain_State(const DCState& state) {
  Retain(state.pen);
  Retain(state.brush);
  Retain(state.font);
}
void Release_State(const DCState& state) {
  Release(state.pen);
  Release(state.brush);
  Release(state.font);
}

// No range or kind check: index must be a table slot that holds an object of the returned type,
// such as BLACK_PEN here.
Pen* Stock_Pen(int index) {
  return static_cast<Pen*>(Stock().table[index]);
}
Brush* Stock_Brush(int index) {
  return static_cast<Brush*>(Stock().table[index]);
}
Font* Stock_Font(int index) {
  return static_cast<Font*>(Stock().table[index]);
}
Bitmap* Default_Bitmap() {
  return Stock().default_bitmap;
}

DCState Default_State() {
  DCState state;
  state.pen = Stock_Pen(BLACK_PEN);
  state.brush = Stock_Brush(WHITE_BRUSH);
  state.font = Stock_Font(SYSTEM_FONT);
  return state;
}

// Realizes the DC's font on first use and caches it in the Font; later calls reuse it. One lock
// shared by all fonts keeps two threads from realizing or reading the same font's cache at once.
// The DC must have a font selected.
const RealizedFont& Font_Of(const DC& dc) {
  Font* font = dc.state.font;
  static std::mutex lock;
  std::lock_guard guard(lock);
  if (!font->realized) font->realized = Realize_Font(font->logfont);
  return *font->realized;
}

}  // namespace gdi::detail

using namespace gdi::detail;

HGDIOBJ GetStockObject(int index) {
  // Indices outside the 20-slot table give a null handle, as do slots left empty.
  if (index < 0 || index >= static_cast<int>(Stock().table.size())) return nullptr;
  return Handle_Of<HGDIOBJ>(Stock().table[index]);
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // An unknown style becomes PS_SOLID, and a width of 0 or less becomes 1; e.g. width 5000 is
  // stored as 1000. The top byte of the colour is cleared.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) style = PS_SOLID;
  auto* pen = new Pen;
  pen->style = style;
  pen->width = std::clamp(width, 1, 1000);
  pen->color = color & 0xFFFFFF;
  Register(pen);
  return Handle_Of<HPEN>(pen);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new Brush;
  brush->color = color & 0xFFFFFF;
  Register(brush);
  return Handle_Of<HBRUSH>(brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap_handle) {
  auto* bitmap = Find_As<Bitmap>(bitmap_handle, Kind::kBitmap);
  // An empty bitmap cannot give a pattern.
  if (!bitmap || bitmap->surface.width <= 0 || bitmap->surface.height <= 0) return nullptr;
  auto* brush = new Brush;
  brush->has_pattern = true;
  const gdi::Surface& source = bitmap->surface;
  // Copies the bitmap's top-left 8 x 8 pixels, tiling smaller bitmaps; for a 3 x 2 bitmap, pattern
  // pixel (5, 3) comes from (2, 1). The brush keeps its own copy, so later changes to the bitmap
  // do not reach it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) brush->pattern[y * 8 + x] = source.Get_Pixel(x % source.width, y % source.height);
  Register(brush);
  return Handle_Of<HBRUSH>(brush);
}

COLORREF SetDCBrushColor(HDC handle, COLORREF color) {
  DC* dc = Find_DC(handle);
  if (!dc) return CLR_INVALID;
  // Returns the previous colour, or CLR_INVALID for an unknown DC.
  return std::exchange(dc->state.dc_brush_color, color & 0xFFFFFF);
}

COLORREF SetDCPenColor(HDC handle, COLORREF color) {
  DC* dc = Find_DC(handle);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->state.dc_pen_color, color & 0xFFFFFF);
}

HFONT CreateFontIndirectA(const LOGFONTA* logfont) {
  if (!logfont) return nullptr;
  auto* font = new Font;
  font->logfont = *logfont;
  // Forces a terminator in case the caller's face name fills the whole array.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
  Register(font);
  return Handle_Of<HFONT>(font);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face) {
  LOGFONTA logfont{};
  logfont.lfHeight = height;
  logfont.lfWidth = width;
  logfont.lfEscapement = escapement;
  logfont.lfOrientation = orientation;
  logfont.lfWeight = weight;
  logfont.lfItalic = static_cast<BYTE>(italic);
  logfont.lfUnderline = static_cast<BYTE>(underline);
  logfont.lfStrikeOut = static_cast<BYTE>(strike_out);
  logfont.lfCharSet = static_cast<BYTE>(charset);
  logfont.lfOutPrecision = static_cast<BYTE>(out_precision);
  logfont.lfClipPrecision = static_cast<BYTE>(clip_precision);
  logfont.lfQuality = static_cast<BYTE>(quality);
  logfont.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // A null face leaves the zero-initialised face name empty.
  if (face) std::strncpy(logfont.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&logfont);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object_handle) {
  DC* dc = Find_DC(handle);
  Object* object = Find(object_handle);
  if (!dc || !object) return nullptr;
  Object* previous = nullptr;
  // Pens, brushes and fonts go into the DC state; bitmaps replace the drawing surface; any other
  // kind, regions included, is refused with a null result.
  switch (object->kind) {
    case Kind::kPen:
      previous = std::exchange(dc->state.pen, static_cast<Pen*>(object));
      break;
    case Kind::kBrush:
      previous = std::exchange(dc->state.brush, static_cast<Brush*>(object));
      break;
    case Kind::kFont:
      previous = std::exchange(dc->state.font, static_cast<Font*>(object));
      break;
    case Kind::kBitmap: {
      auto* bitmap = static_cast<Bitmap*>(object);
      // Only memory DCs accept bitmaps. Reselecting the current bitmap returns it without touching
      // counts.
      if (!dc->memory) return nullptr;
      if (bitmap == dc->bitmap) return object_handle;
      // A bitmap is drawn on by one DC at a time; the 1 x 1 default is shared.
      if (bitmap->selections > 0 && bitmap != Default_Bitmap()) return nullptr;
      previous = std::exchange(dc->bitmap, bitmap);
      dc->surface = &bitmap->surface;
      // Drawing is now bounded by the new bitmap's full extent.
      dc->base_clip = RECT{0, 0, bitmap->surface.width, bitmap->surface.height};
      break;
    }
    default:
      return nullptr;
  }
  // The new object is counted before the old one is released, so reselecting the object already in
  // place never lets its count reach zero in between, where a concurrent Delete could free it.
  // Returns the previous handle, null if the slot was empty.
  Retain(object);
  Release(previous);
  return Handle_Of<HGDIOBJ>(previous);
}

namespace {

BOOL Delete(const void* handle) {
  Object* object = Find(handle);
  // DCs and image lists are refused here and are freed through their own functions. A stock object
  // reports success but stays alive. An object still selected into any DC is refused.
  if (!object || object->kind == Kind::kDC || object->kind == Kind::kImageList) return FALSE;
  if (object->stock) return TRUE;
  if (object->selections > 0) return FALSE;
  delete Unregister(handle);
  return TRUE;
}

}  // namespace

BOOL DeleteObject(HGDIOBJ object) {
  return Delete(object);
}
BOOL DeleteObject(HRGN region) {
  return Delete(region);
}

DWORD GetObjectType(HGDIOBJ handle) {
  Object* object = Find(handle);
  if (!object) return 0;
  switch (object->kind) {
    case Kind::kPen:
      return OBJ_PEN;
    case Kind::kBrush:
      return OBJ_BRUSH;
    case Kind::kFont:
      return OBJ_FONT;
    case Kind::kBitmap:
      return OBJ_BITMAP;
    case Kind::kRegion:
      return OBJ_REGION;
    case Kind::kDC:
      // A memory DC reports OBJ_MEMDC; image lists and unknown kinds give 0.
      return static_cast<DC*>(object)->memory ? OBJ_MEMDC : OBJ_DC;
    default:
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  DC* dc = Find_DC(handle);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return Handle_Of<HGDIOBJ>(dc->state.pen);
    case OBJ_BRUSH:
      return Handle_Of<HGDIOBJ>(dc->state.brush);
    case OBJ_FONT:
      return Handle_Of<HGDIOBJ>(dc->state.font);
    case OBJ_BITMAP:
      // Null for a DC that has no bitmap selected.
      return Handle_Of<HGDIOBJ>(dc->bitmap);
    default:
      return nullptr;
  }
}

int GetObjectA(HGDIOBJ handle, int size, void* buffer) {
  Object* object = Find(handle);
  if (!object) return 0;
  if (object->kind == Kind::kBitmap) {
    // A null buffer asks for the size needed; a buffer too small for a whole BITMAP gets nothing.
    if (!buffer) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    auto* bitmap = static_cast<Bitmap*>(object);
    BITMAP info{};
    info.bmWidth = bitmap->surface.width;
    info.bmHeight = bitmap->surface.height;
    info.bmPlanes = 1;
    info.bmBitsPixel = bitmap->monochrome ? 1 : 32;
    // Monochrome rows are padded to whole 16-bit words: a width of 17 gives (17 + 15) / 16 * 2 = 4
    // bytes. 32-bit rows take 4 bytes per pixel.
    info.bmWidthBytes = bitmap->monochrome ? (info.bmWidth + 15) / 16 * 2 : info.bmWidth * 4;
    std::memcpy(buffer, &info, sizeof info);
    return sizeof(BITMAP);
  }
  if (object->kind == Kind::kFont) {
    if (!buffer) return sizeof(LOGFONTA);
    // A font may be read in part: the first min(size, sizeof(LOGFONTA)) bytes are copied and that
    // count returned.
    const int bytes = std::min<int>(size, sizeof(LOGFONTA));
    if (bytes <= 0) return 0;
    std::memcpy(buffer, &static_cast<Font*>(object)->logfont, static_cast<size_t>(bytes));
    return bytes;
  }
  return 0;
}

// Regions.

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new Region;
  // Corners are sorted, so (10, 5, 2, 8) is stored as left 2, top 5, right 10, bottom 8.
  SetRect(&region->rect, std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
  Register(region);
  return Handle_Of<HRGN>(region);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
  auto* region = Find_As<Region>(handle, Kind::kRegion);
  if (!region) return FALSE;
  SetRect(&region->rect, std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
  return TRUE;
}

int GetRgnBox(HRGN handle, RECT* box) {
  auto* region = Find_As<Region>(handle, Kind::kRegion);
  if (!region || !box) return ERROR;
  *box = region->rect;
  // Empty rectangles report NULLREGION, others SIMPLEREGION.
  return IsRectEmpty(box) ? NULLREGION : SIMPLEREGION;
}

int OffsetRgn(HRGN handle, int dx, int dy) {
  auto* region = Find_As<Region>(handle, Kind::kRegion);
  if (!region) return ERROR;
  OffsetRect(&region->rect, dx, dy);
  return IsRectEmpty(&region->rect) ? NULLREGION : SIMPLEREGION;
}

BOOL PtInRegion(HRGN handle, int x, int y) {
  auto* region = Find_As<Region>(handle, Kind::kRegion);
  return region && PtInRect(&region->rect, POINT{x, y});
}

int CombineRgn(HRGN result_handle, HRGN a_handle, HRGN b_handle, int mode) {
  auto* result = Find_As<Region>(result_handle, Kind::kRegion);
  auto* a = Find_As<Region>(a_handle, Kind::kRegion);
  auto* b = Find_As<Region>(b_handle, Kind::kRegion);
  if (!result || !a) return ERROR;
  // The result is built in a local first, so result_handle may be the same region as a or b.
  // RGN_COPY takes a alone and ignores b; AND and OR need b; every other mode fails and leaves
  // result unchanged.
  RECT combined = a->rect;
  if (mode == RGN_AND) {
    if (!b) return ERROR;
    IntersectRect(&combined, &a->rect, &b->rect);
  } else if (mode == RGN_OR) {
    if (!b) return ERROR;
    UnionRect(&combined, &a->rect, &b->rect);
  } else if (mode != RGN_COPY) {
    return ERROR;
  }
  result->rect = combined;
  return IsRectEmpty(&combined) ? NULLREGION : SIMPLEREGION;
}

// System colours.

DWORD GetSysColor(int index) {
  // Unknown indices give black.
  return index >= 0 && index < kSysColorCount ? kClassicColors[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount) return nullptr;
  // These brushes are stock, so DeleteObject on them succeeds without freeing them.
  return Handle_Of<HBRUSH>(Stock().sys_brushes[index]);
}

int MulDiv(int number, int numerator, int denominator) {
  // A zero denominator gives -1.
  if (denominator == 0) return -1;
  // The product is formed in 64 bits, so number * numerator cannot overflow before the division.
  const int64_t product = static_cast<int64_t>(number) * numerator;
  int64_t quotient = product / denominator;
  // Division truncates toward zero, so the remainder is used to round. MulDiv(5, 1, 2): 5 / 2 = 2,
  // remainder 1, 2 * 1 >= 2, so 3. MulDiv(-5, 1, 2): -2, remainder -1, signs differ, so -3.
  const int64_t remainder = product % denominator;
  // Halves round away from zero.
  if (2 * (remainder < 0 ? -remainder : remainder) >= (denominator < 0 ? -int64_t{denominator} : denominator))
    quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
  // A rounded result outside the 32-bit range gives -1.
  if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
  return static_cast<int>(quotient);
}
