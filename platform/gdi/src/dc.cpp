// Device contexts: over a window's part of a surface, or over a memory DC's bitmap; their
// state, its saving and restoring, coordinates and clipping.

#include <cstdlib>

#include "raster.h"

namespace gdi {
namespace {

using namespace detail;

// Limits a clip to the surface bounds so that row access through Target stays inside the surface.
RECT Clamp_To_Surface(const Surface& surface, const RECT& clip) {
  const RECT bounds{0, 0, surface.width, surface.height};
  RECT result{};
  IntersectRect(&result, &bounds, &clip);
  return result;
}

// Each DC holds one reference on its current state and one on each saved state; Destroy_DC
// releases all of them.
DC* New_DC() {
  auto* dc = new DC;
  dc->state = Default_State();
  Retain_State(dc->state);
  return dc;
}

// Every state reference and the bitmap reference are released before the DC itself is deleted.
void Destroy_DC(DC* dc) {
  Release_State(dc->state);
  for (const DCState& state : dc->saved) Release_State(state);
  Release(dc->bitmap);
  delete dc;
}

}  // namespace

// The DC draws onto a caller's surface. origin moves the DC's device coordinates within that
// surface, and the clip is held in surface coordinates. Such DCs are not memory DCs, so DeleteDC
// refuses them and Delete_Surface_DC must be used instead.
HDC Create_Surface_DC(Surface* surface, POINT origin, const RECT& clip) {
  if (!surface) return nullptr;
  DC* dc = New_DC();
  dc->surface = surface;
  dc->origin = origin;
  dc->base_clip = Clamp_To_Surface(*surface, clip);
  Register(dc);
  return Handle_Of<HDC>(dc);
}

void Delete_Surface_DC(HDC handle) {
  // Handles that are not registered DCs are ignored.
  if (!Find_As<DC>(handle, Kind::kDC)) return;
  Destroy_DC(static_cast<DC*>(Unregister(handle)));
}

void Set_Surface_DC_Clip(HDC handle, const RECT& clip) {
  DC* dc = Find_DC(handle);
  // Only non-memory DCs have their base clip replaced here.
  if (!dc || dc->memory) return;
  dc->base_clip = Clamp_To_Surface(*dc->surface, clip);
}

namespace detail {

// The state clip is stored relative to the DC's device origin. It is shifted by origin into
// surface coordinates and then intersected with the base clip. Example: base 0,0,100,100, origin
// (10,20) and state clip 0,0,50,50 give 10,20,60,70.
RECT Effective_Clip(const DC& dc) {
  RECT clip = dc.base_clip;
  if (dc.state.has_clip) {
    RECT own = dc.state.clip;
    OffsetRect(&own, dc.origin.x, dc.origin.y);
    IntersectRect(&clip, &clip, &own);
  }
  return clip;
}

// dx and dy turn logical coordinates into surface coordinates. Example: origin.x 10, viewport x 5
// and window x 3 map logical x 0 to surface x 12.
Target Target_Of(const DC& dc) {
  Target target;
  target.surface = dc.surface;
  target.clip = Effective_Clip(dc);
  target.dx = dc.origin.x + dc.state.viewport_org.x - dc.state.window_org.x;
  target.dy = dc.origin.y + dc.state.viewport_org.y - dc.state.window_org.y;
  return target;
}

// The rectangle is clipped first, then the colour is masked. Copy mode fills each row directly;
// other modes combine each pixel through Apply_Rop2.
void Fill_Rect(const Target& target, RECT rect, uint32_t color, int rop2) {
  if (!IntersectRect(&rect, &rect, &target.clip)) return;
  color &= kRgbMask;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = target.Row(y);
    if (rop2 == R2_COPYPEN) {
      std::fill(row + rect.left, row + rect.right, color);
    } else {
      for (int x = rect.left; x < rect.right; ++x) row[x] = Apply_Rop2(rop2, color, row[x]);
    }
  }
}

// The 8x8 pattern is indexed relative to the DC origin. Example: x 13 with origin.x 10 uses column
// 3. Negative offsets wrap through & 7, so -1 uses column 7.
uint32_t Brush_Pixel(const DC& dc, const Brush& brush, int x, int y) {
  if (brush.dc_brush) return Pixel_From_Colorref(dc.state.dc_brush_color);
  if (!brush.has_pattern) return Pixel_From_Colorref(brush.color);
  // Patterns line up with the DC's device origin, so a window's pattern does not move with it.
  return brush.pattern[static_cast<size_t>(((y - dc.origin.y) & 7) * 8 + ((x - dc.origin.x) & 7))];
}

void Fill_Rect_Brush(const DC& dc, const Target& target, RECT rect, const Brush& brush, int rop2) {
  if (brush.null) return;
  // Solid and DC brushes do not depend on position, so one colour fills the whole rectangle.
  if (!brush.has_pattern) return Fill_Rect(target, rect, Brush_Pixel(dc, brush, 0, 0), rop2);
  if (!IntersectRect(&rect, &rect, &target.clip)) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = target.Row(y);
    for (int x = rect.left; x < rect.right; ++x) row[x] = Apply_Rop2(rop2, Brush_Pixel(dc, brush, x, y), row[x]);
  }
}

}  // namespace detail
}  // namespace gdi

using namespace gdi;
using namespace gdi::detail;

// The argument is ignored. The DC starts with the default bitmap, takes a reference on it, and
// uses the single pixel at 0,0 as its base clip.
HDC CreateCompatibleDC(HDC) {
  DC* dc = New_DC();
  dc->memory = true;
  dc->bitmap = Default_Bitmap();
  Retain(dc->bitmap);
  dc->surface = &dc->bitmap->surface;
  dc->base_clip = RECT{0, 0, 1, 1};
  Register(dc);
  return Handle_Of<HDC>(dc);
}

BOOL DeleteDC(HDC handle) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  // DCs of windows belong to the window system, which releases them itself.
  if (!dc->memory) return FALSE;
  Destroy_DC(static_cast<DC*>(Unregister(handle)));
  return TRUE;
}

// The pushed copy takes its own references. The new depth is returned, so the first save returns
// 1.
int SaveDC(HDC handle) {
  DC* dc = Find_DC(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  Retain_State(dc->state);
  return static_cast<int>(dc->saved.size());
}

// A positive level names a saved state directly; a negative level counts back from the top. With
// depth 3, level -1 means state 3 and level -3 means state 1.
BOOL RestoreDC(HDC handle, int level) {
  DC* dc = Find_DC(handle);
  if (!dc || level == 0) return FALSE;
  const int depth = static_cast<int>(dc->saved.size());
  const int target = level > 0 ? level : depth + level + 1;  // the saved state to bring back (1-based)
  if (target < 1 || target > depth) return FALSE;
  // The restored entry's references pass to dc->state, so that entry is dropped by the resize
  // without being released. Only the old current state and the entries above the target are
  // released.
  Release_State(dc->state);
  dc->state = dc->saved[static_cast<size_t>(target - 1)];
  for (int i = target; i < depth; ++i) Release_State(dc->saved[static_cast<size_t>(i)]);
  dc->saved.resize(static_cast<size_t>(target - 1));
  return TRUE;
}

int SetMapMode(HDC handle, int mode) {
  // Only the pixel mapping exists; other modes are refused.
  return Find_DC(handle) && mode == MM_TEXT ? MM_TEXT : 0;
}
// The pixel mapping is the only mode, so any known DC reports MM_TEXT.
int GetMapMode(HDC handle) {
  return Find_DC(handle) ? MM_TEXT : 0;
}

namespace {

// The member pointer selects either the viewport origin or the window origin. *old receives the
// value from before the change.
BOOL Set_Origin(HDC handle, POINT DCState::*member, int x, int y, bool relative, POINT* old) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  POINT& origin = dc->state.*member;
  if (old) *old = origin;
  origin = relative ? POINT{origin.x + x, origin.y + y} : POINT{x, y};
  return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  return Set_Origin(dc, &DCState::viewport_org, x, y, false, old);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  return Set_Origin(dc, &DCState::viewport_org, dx, dy, true, old);
}
BOOL GetViewportOrgEx(HDC handle, POINT* origin) {
  DC* dc = Find_DC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.viewport_org;
  return TRUE;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  return Set_Origin(dc, &DCState::window_org, x, y, false, old);
}
BOOL GetWindowOrgEx(HDC handle, POINT* origin) {
  DC* dc = Find_DC(handle);
  if (!dc || !origin) return FALSE;
  *origin = dc->state.window_org;
  return TRUE;
}

// Only the viewport-minus-window translation is applied. The DC's own origin is not added, so the
// results are the DC's device coordinates rather than surface positions.
BOOL LPtoDP(HDC handle, POINT* points, int count) {
  DC* dc = Find_DC(handle);
  // A null array is accepted when count is zero or negative; the loop then does nothing.
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->state.viewport_org.x - dc->state.window_org.x;
    points[i].y += dc->state.viewport_org.y - dc->state.window_org.y;
  }
  return TRUE;
}

// Subtracts the same offset that LPtoDP adds.
BOOL DPtoLP(HDC handle, POINT* points, int count) {
  DC* dc = Find_DC(handle);
  if (!dc || (!points && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x -= dc->state.viewport_org.x - dc->state.window_org.x;
    points[i].y -= dc->state.viewport_org.y - dc->state.window_org.y;
  }
  return TRUE;
}

// Resolution is fixed at 96 per inch. The sizes report the whole surface, which for a memory DC is
// its selected bitmap. The depth is 1 only for a memory DC holding a monochrome bitmap. Unknown
// indexes give 0.
int GetDeviceCaps(HDC handle, int index) {
  DC* dc = Find_DC(handle);
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case HORZRES:
      return dc ? dc->surface->width : 0;
    case VERTRES:
      return dc ? dc->surface->height : 0;
    case BITSPIXEL:
      return dc && dc->memory && dc->bitmap->monochrome ? 1 : 32;
    case PLANES:
      return 1;
    case NUMCOLORS:
      return -1;
    default:
      return 0;
  }
}

// Clipping.

namespace {

// Clips are always single rectangles, so only empty or simple regions are reported.
int Clip_Kind(const DC& dc) {
  const RECT clip = Effective_Clip(dc);
  return IsRectEmpty(&clip) ? NULLREGION : SIMPLEREGION;
}

}  // namespace

// A null region removes the state clip. Otherwise the region's rectangle is copied and used as
// device coordinates relative to the DC origin, without the viewport or window origin offset.
int SelectClipRgn(HDC handle, HRGN region_handle) {
  DC* dc = Find_DC(handle);
  if (!dc) return ERROR;
  if (!region_handle) {
    dc->state.has_clip = false;
    return Clip_Kind(*dc);
  }
  auto* region = Find_As<Region>(region_handle, Kind::kRegion);
  if (!region) return ERROR;
  dc->state.has_clip = true;
  dc->state.clip = region->rect;
  return Clip_Kind(*dc);
}

// The rectangle is normalized, moved into the DC's device coordinates, and intersected with any
// existing state clip; with no state clip, it becomes the clip.
int IntersectClipRect(HDC handle, int left, int top, int right, int bottom) {
  DC* dc = Find_DC(handle);
  if (!dc) return ERROR;
  // Logical to device coordinates.
  const int dx = dc->state.viewport_org.x - dc->state.window_org.x;
  const int dy = dc->state.viewport_org.y - dc->state.window_org.y;
  RECT rect{std::min(left, right) + dx, std::min(top, bottom) + dy, std::max(left, right) + dx,
            std::max(top, bottom) + dy};
  if (dc->state.has_clip) {
    IntersectRect(&dc->state.clip, &dc->state.clip, &rect);
  } else {
    dc->state.has_clip = true;
    dc->state.clip = rect;
  }
  return Clip_Kind(*dc);
}

// The effective clip is converted back to logical coordinates. An empty clip is reported as
// NULLREGION with the rectangle zeroed.
int GetClipBox(HDC handle, RECT* rect) {
  DC* dc = Find_DC(handle);
  if (!dc || !rect) return ERROR;
  const Target target = Target_Of(*dc);
  *rect = target.clip;
  if (IsRectEmpty(rect)) {
    SetRectEmpty(rect);
    return NULLREGION;
  }
  OffsetRect(rect, -target.dx, -target.dy);
  return SIMPLEREGION;
}

// True when any part of the logical rectangle overlaps the effective clip.
BOOL RectVisible(HDC handle, const RECT* rect) {
  DC* dc = Find_DC(handle);
  if (!dc || !rect) return FALSE;
  const Target target = Target_Of(*dc);
  RECT surface_rect = target.To_Surface(*rect);
  RECT overlap{};
  return IntersectRect(&overlap, &surface_rect, &target.clip);
}

BOOL PtVisible(HDC handle, int x, int y) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  const Target target = Target_Of(*dc);
  return target.Visible(x + target.dx, y + target.dy);
}

// Colours and modes.

COLORREF SetTextColor(HDC handle, COLORREF color) {
  // Colours are stored masked to kRgbMask. The previous colour is returned, or CLR_INVALID for an
  // unknown DC.
  DC* dc = Find_DC(handle);
  return dc ? std::exchange(dc->state.text_color, color & kRgbMask) : CLR_INVALID;
}
COLORREF GetTextColor(HDC handle) {
  DC* dc = Find_DC(handle);
  return dc ? dc->state.text_color : CLR_INVALID;
}
COLORREF SetBkColor(HDC handle, COLORREF color) {
  DC* dc = Find_DC(handle);
  return dc ? std::exchange(dc->state.bk_color, color & kRgbMask) : CLR_INVALID;
}
COLORREF GetBkColor(HDC handle) {
  DC* dc = Find_DC(handle);
  return dc ? dc->state.bk_color : CLR_INVALID;
}
int SetBkMode(HDC handle, int mode) {
  DC* dc = Find_DC(handle);
  // Only OPAQUE and TRANSPARENT are accepted; otherwise 0 is returned and the mode is left
  // unchanged.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  return std::exchange(dc->state.bk_mode, mode);
}
int GetBkMode(HDC handle) {
  DC* dc = Find_DC(handle);
  return dc ? dc->state.bk_mode : 0;
}
int SetROP2(HDC handle, int mode) {
  DC* dc = Find_DC(handle);
  // Modes outside R2_BLACK to R2_WHITE are refused with 0.
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(dc->state.rop2, mode);
}
int GetROP2(HDC handle) {
  DC* dc = Find_DC(handle);
  return dc ? dc->state.rop2 : 0;
}
UINT SetTextAlign(HDC handle, UINT align) {
  DC* dc = Find_DC(handle);
  // An unknown DC gives 0xFFFFFFFF; the alignment value itself is stored without checking.
  return dc ? std::exchange(dc->state.text_align, align) : 0xFFFFFFFF;
}
UINT GetTextAlign(HDC handle) {
  DC* dc = Find_DC(handle);
  return dc ? dc->state.text_align : 0xFFFFFFFF;
}
int SetPolyFillMode(HDC handle, int mode) {
  DC* dc = Find_DC(handle);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  return std::exchange(dc->state.poly_fill_mode, mode);
}
int SetStretchBltMode(HDC handle, int mode) {
  DC* dc = Find_DC(handle);
  // Modes outside BLACKONWHITE to HALFTONE are refused with 0.
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(dc->state.stretch_mode, mode);
}
