#pragma once
// Drawing objects and device contexts behind their handles. A handle is the address of its
// object; a registry of live objects turns handles back into objects, so that a stale or
// foreign handle is refused instead of followed.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "font_engine.h"
#include "gdi/surface.h"
#include "gdi/wingdi.h"

namespace gdi::detail {

enum class Kind { kPen, kBrush, kFont, kBitmap, kRegion, kDC, kImageList };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  // How many DCs have it selected; a selected object is not deleted.
  std::atomic<int> selections{0};
};

struct Pen : Object {
  Pen() : Object(Kind::kPen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool dc_pen = false;  // the DC_PEN stock pen: its colour is the DC's pen colour
};

struct Brush : Object {
  Brush() : Object(Kind::kBrush) {}
  bool null = false;
  bool dc_brush = false;  // the DC_BRUSH stock brush
  COLORREF color = 0;
  bool has_pattern = false;
  std::array<uint32_t, 64> pattern{};  // 8 x 8 pixels when has_pattern
};

struct Font : Object {
  Font() : Object(Kind::kFont) {}
  LOGFONTA logfont{};
  std::shared_ptr<const RealizedFont> realized;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::kBitmap) {}
  Surface surface;
  bool monochrome = false;
};

struct Region : Object {
  Region() : Object(Kind::kRegion) {}
  RECT rect{};
};

// The part of a DC that SaveDC saves and RestoreDC brings back.
struct DCState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT text_align = TA_LEFT | TA_TOP;
  int poly_fill_mode = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
  POINT position{0, 0};
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  bool has_clip = false;
  RECT clip{};  // the DC's own clip, device coordinates
};

struct DC : Object {
  DC() : Object(Kind::kDC) {}
  Surface* surface = nullptr;
  POINT origin{0, 0};  // surface point of device point (0, 0)
  RECT base_clip{};    // surface coordinates, within the surface
  bool memory = false;
  Bitmap* bitmap = nullptr;  // selected bitmap of a memory DC
  DCState state;
  std::vector<DCState> saved;
};

// Registry.
void Register(Object* object);
// Removes and returns the object if it is registered; the caller owns it then.
Object* Unregister(const void* handle);
Object* Find(const void* handle);
template <typename T>
T* Find_As(const void* handle, Kind kind) {
  Object* object = Find(handle);
  return object && object->kind == kind ? static_cast<T*>(object) : nullptr;
}
inline DC* Find_DC(HDC dc) {
  return Find_As<DC>(dc, Kind::kDC);
}

template <typename Handle>
Handle Handle_Of(Object* object) {
  return reinterpret_cast<Handle>(object);
}

// Swaps the selection counts when a DC state stops or starts referring to objects.
void Retain(Object* object);
void Release(Object* object);
void Retain_State(const DCState& state);
void Release_State(const DCState& state);

Pen* Stock_Pen(int index);
Brush* Stock_Brush(int index);
Font* Stock_Font(int index);
Bitmap* Default_Bitmap();
DCState Default_State();

// The font a DC draws with, realized.
const RealizedFont& Font_Of(const DC& dc);

}  // namespace gdi::detail
