/*
 * Creates, reclips and deletes DCs that draw onto a caller's Surface; SurfaceDC adds a surface,
 * origin and clip to the handle type. Every clip given is first cut to the surface's bounds.
 */
#include <algorithm>

#include "gdi/surface.h"

namespace gdi {
namespace {

struct SurfaceDC : HDC__ {
  Surface* surface;
  POINT origin;
  RECT clip;
};

// E.g. a clip {-5, -5, 20, 20} on a 10 x 10 surface becomes {0, 0, 10, 10}.
RECT Clamp_To_Surface(const Surface& surface, const RECT& clip) {
  const RECT bounds{0, 0, surface.width, surface.height};
  RECT result{};
  IntersectRect(&result, &bounds, &clip);
  return result;
}

}  // namespace

HDC Create_Surface_DC(Surface* surface, POINT origin, const RECT& clip) {
  if (!surface) return nullptr;
  auto* dc = new SurfaceDC{};
  dc->surface = surface;
  dc->origin = origin;
  dc->clip = Clamp_To_Surface(*surface, clip);
  return dc;
}

void Delete_Surface_DC(HDC dc) { delete static_cast<SurfaceDC*>(dc); }

void Set_Surface_DC_Clip(HDC dc, const RECT& clip) {
  auto* surface_dc = static_cast<SurfaceDC*>(dc);
  surface_dc->clip = Clamp_To_Surface(*surface_dc->surface, clip);
}

}  // namespace gdi
