// Lines, shapes, edges, focus and drag frames, and pattern fills.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster.h"

namespace gdi::detail {

// A brush handle, or a system colour index + 1 given in its place (the platform allows both
// wherever a brush fills a rectangle).
Brush* Resolve_Brush(HBRUSH handle) {
  // Values 1 to 31 are read as a system colour index plus one, so value 6 selects
  // GetSysColorBrush(5). All other values are looked up as brush handles, and callers check the
  // result for null.
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if (value >= 1 && value <= 31) return Find_As<Brush>(GetSysColorBrush(static_cast<int>(value - 1)), Kind::kBrush);
  return Find_As<Brush>(handle, Kind::kBrush);
}

namespace {

// On and off runs of the styled pens, in pixels.
const std::vector<int>& Dash_Pattern(int style) {
  // Runs alternate on and off, starting with on. An empty pattern means solid. For example, the
  // dash repeats every 24 steps.
  static const std::vector<int> kSolid;
  static const std::vector<int> kDash{18, 6};
  static const std::vector<int> kDot{3, 3};
  static const std::vector<int> kDashDot{9, 6, 3, 6};
  static const std::vector<int> kDashDotDot{9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH:
      return kDash;
    case PS_DOT:
      return kDot;
    case PS_DASHDOT:
      return kDashDot;
    case PS_DASHDOTDOT:
      return kDashDotDot;
    default:
      return kSolid;
  }
}

// The step is reduced modulo the period and walked through the runs; an even run index means on.
// Example with {18, 6}: step 20 is 2 past the first run, so it falls in run 1 and is off.
bool Dash_On(const std::vector<int>& pattern, int step) {
  if (pattern.empty()) return true;
  int period = 0;
  for (int run : pattern) period += run;
  int offset = step % period;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (offset < pattern[i]) return i % 2 == 0;
    offset -= pattern[i];
  }
  return true;
}

void Stamp(const DC& dc, const Target& target, int x, int y, uint32_t color, int width) {
  // A wide pen stamps a width x width square near the point. Example: width 3 at x 10 covers 9 to
  // 11. An even width 4 covers 8 to 11, reaching further left and up.
  if (width <= 1) return Plot(target, x, y, color, dc.state.rop2);
  const int left = x - width / 2;
  const int top = y - width / 2;
  Fill_Rect(target, RECT{left, top, left + width, top + width}, color, dc.state.rop2);
}

// Surface points from a to b, b itself excluded, with the DC's pen.
void Draw_Line(const DC& dc, const Target& target, POINT a, POINT b) {
  // Draws with Bresenham's algorithm. Dashes apply only to pens at most 1 pixel wide. Gaps are
  // painted with the background colour when the background mode is OPAQUE. Equal endpoints draw
  // nothing.
  const Pen& pen = *dc.state.pen;
  if (pen.style == PS_NULL) return;
  const uint32_t color = Pen_Color(dc, pen);
  const uint32_t background = Pixel_From_Colorref(dc.state.bk_color);
  const std::vector<int>& dashes = Dash_Pattern(pen.style);
  const bool styled = !dashes.empty() && pen.width <= 1;
  int x = a.x, y = a.y;
  const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int error = dx + dy;
  // step counts drawn pixels from a, so each call restarts the dash phase; a polyline's segments
  // do not continue one pattern.
  for (int step = 0; x != b.x || y != b.y; ++step) {
    if (!styled || Dash_On(dashes, step)) {
      Stamp(dc, target, x, y, color, pen.width);
    } else if (dc.state.bk_mode == OPAQUE) {
      Plot(target, x, y, background, dc.state.rop2);
    }
    const int doubled = 2 * error;
    if (doubled >= dy) error += dy, x += sx;
    if (doubled <= dx) error += dx, y += sy;
  }
}

POINT To_Surface(const Target& target, int x, int y) {
  return POINT{x + target.dx, y + target.dy};
}

RECT Normalized(int left, int top, int right, int bottom) {
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Inverts the pixels of a surface rectangle where the brush pattern is white, as PATINVERT
// with a black and white brush does.
void Xor_Brush(const DC& dc, const Target& target, RECT rect, const Brush& brush) {
  // Only the clipped part is inverted. The result is masked so bits outside kRgbMask stay clear.
  if (!IntersectRect(&rect, &rect, &target.clip)) return;
  for (int y = rect.top; y < rect.bottom; ++y) {
    uint32_t* row = target.Row(y);
    for (int x = rect.left; x < rect.right; ++x) row[x] = (row[x] ^ Brush_Pixel(dc, brush, x, y)) & kRgbMask;
  }
}

const Brush& Halftone_Brush() {
  // Built once on first use and kept: a checkerboard with kRgbMask where x + y is even.
  static const Brush* brush = [] {
    auto* b = new Brush;
    b->has_pattern = true;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) b->pattern[y * 8 + x] = ((x + y) & 1) ? 0 : kRgbMask;
    return b;
  }();
  return *brush;
}

void Xor_Frame(const DC& dc, const Target& target, const RECT& rect, SIZE size, const Brush& brush) {
  const RECT r = target.To_Surface(rect);
  // Negative thicknesses count as 0. If the frame sides would meet, the whole rectangle is
  // inverted instead. Example: width 10 with cx 4 draws a frame, while cx 5 inverts everything.
  const int cx = std::max(0, static_cast<int>(size.cx)), cy = std::max(0, static_cast<int>(size.cy));
  if (r.right - r.left <= 2 * cx || r.bottom - r.top <= 2 * cy) {
    Xor_Brush(dc, target, r, brush);
    return;
  }
  // The four strips do not overlap, so each pixel is inverted once; overlap would invert corner
  // pixels twice and cancel them.
  Xor_Brush(dc, target, RECT{r.left, r.top, r.right, r.top + cy}, brush);
  Xor_Brush(dc, target, RECT{r.left, r.bottom - cy, r.right, r.bottom}, brush);
  Xor_Brush(dc, target, RECT{r.left, r.top + cy, r.left + cx, r.bottom - cy}, brush);
  Xor_Brush(dc, target, RECT{r.right - cx, r.top + cy, r.right, r.bottom - cy}, brush);
}

// For each row of the ellipse inside the bounding box, the first and last column inside.
struct Span {
  int left, right;  // inclusive; left > right when the row is empty
};
// For each row, the half-width at the row's centre is a * sqrt(1 - y^2 / b^2). Example for a 4 x 4
// box at 0,0: row 0 gives half-width 1.32 and columns 1 to 2, and row 1 gives half-width 1.94 and
// columns 0 to 3.
std::vector<Span> Ellipse_Spans(const RECT& box) {
  const int width = box.right - box.left, height = box.bottom - box.top;
  std::vector<Span> spans(static_cast<size_t>(std::max(0, height)));
  const double a = width / 2.0, b = height / 2.0;
  const double cx = box.left + a, cy = box.top + b;
  for (int row = 0; row < height; ++row) {
    const double y = box.top + row + 0.5 - cy;
    const double t = 1.0 - (y * y) / (b * b);
    if (t < 0) {
      spans[static_cast<size_t>(row)] = {1, 0};
      continue;
    }
    const double half = a * std::sqrt(t);
    // Pixels whose centres lie inside.
    const int left = static_cast<int>(std::ceil(cx - half - 0.5));
    const int right = static_cast<int>(std::floor(cx + half - 0.5));
    // Spans are clamped to the box so rounding cannot reach outside it.
    spans[static_cast<size_t>(row)] = {std::max(left, static_cast<int>(box.left)),
                                       std::min(right, static_cast<int>(box.right) - 1)};
  }
  return spans;
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

// The position is stored in logical coordinates.
BOOL MoveToEx(HDC handle, int x, int y, POINT* old) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  if (old) *old = dc->state.position;
  dc->state.position = POINT{x, y};
  return TRUE;
}

// The end point itself is not drawn. The position moves to it even when the pen is null.
BOOL LineTo(HDC handle, int x, int y) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  const Target target = Target_Of(*dc);
  Draw_Line(*dc, target, To_Surface(target, dc->state.position.x, dc->state.position.y), To_Surface(target, x, y));
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* position) {
  DC* dc = Find_DC(handle);
  if (!dc || !position) return FALSE;
  *position = dc->state.position;
  return TRUE;
}

// Each segment leaves out its end point, so shared vertices are drawn once and the final point is
// not drawn. The current position is not used or changed.
BOOL Polyline(HDC handle, const POINT* points, int count) {
  DC* dc = Find_DC(handle);
  if (!dc || !points || count < 2) return FALSE;
  const Target target = Target_Of(*dc);
  for (int i = 1; i < count; ++i)
    Draw_Line(*dc, target, To_Surface(target, points[i - 1].x, points[i - 1].y),
              To_Surface(target, points[i].x, points[i].y));
  return TRUE;
}

// The colour is written directly, ignoring the DC's raster mode. Points outside the clip give
// CLR_INVALID.
COLORREF SetPixel(HDC handle, int x, int y, COLORREF color) {
  DC* dc = Find_DC(handle);
  if (!dc) return CLR_INVALID;
  const Target target = Target_Of(*dc);
  const POINT p = To_Surface(target, x, y);
  if (!target.Visible(p.x, p.y)) return CLR_INVALID;
  target.Row(p.y)[p.x] = Pixel_From_Colorref(color);
  return color & kRgbMask;
}

COLORREF GetPixel(HDC handle, int x, int y) {
  DC* dc = Find_DC(handle);
  if (!dc) return CLR_INVALID;
  const Target target = Target_Of(*dc);
  const POINT p = To_Surface(target, x, y);
  if (!target.Visible(p.x, p.y)) return CLR_INVALID;
  return Colorref_From_Pixel(target.Row(p.y)[p.x]);
}

// The brush always replaces pixels, whatever the DC's raster mode.
int FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  DC* dc = Find_DC(handle);
  Brush* brush = Resolve_Brush(brush_handle);
  if (!dc || !rect || !brush) return FALSE;
  const Target target = Target_Of(*dc);
  Fill_Rect_Brush(*dc, target, target.To_Surface(*rect), *brush, R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush_handle) {
  DC* dc = Find_DC(handle);
  Brush* brush = Resolve_Brush(brush_handle);
  if (!dc || !rect || !brush) return FALSE;
  // Rectangles that are empty or inverted draw nothing but still succeed.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  const Target target = Target_Of(*dc);
  const RECT r = target.To_Surface(*rect);
  // The frame is one pixel wide. The side strips skip the top and bottom rows so corners are
  // painted once.
  Fill_Rect_Brush(*dc, target, RECT{r.left, r.top, r.right, r.top + 1}, *brush, R2_COPYPEN);
  Fill_Rect_Brush(*dc, target, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush, R2_COPYPEN);
  Fill_Rect_Brush(*dc, target, RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, *brush, R2_COPYPEN);
  Fill_Rect_Brush(*dc, target, RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, *brush, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC handle, const RECT* rect) {
  DC* dc = Find_DC(handle);
  if (!dc || !rect) return FALSE;
  const Target target = Target_Of(*dc);
  // Every pixel in the clipped rectangle is passed through R2_NOT.
  Fill_Rect(target, target.To_Surface(*rect), 0, R2_NOT);
  return TRUE;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  const Target target = Target_Of(*dc);
  const RECT r = target.To_Surface(Normalized(left, top, right, bottom));
  // Coordinates are normalized first, so only empty rectangles stop here.
  if (r.right - r.left < 1 || r.bottom - r.top < 1) return TRUE;
  const Pen& pen = *dc->state.pen;
  if (pen.style == PS_NULL) {
    // Without an outline the interior reaches one pixel further, short of the right and bottom.
    Fill_Rect_Brush(*dc, target, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, *dc->state.brush, dc->state.rop2);
    return TRUE;
  }
  // A width-0 pen draws like a 1-pixel pen. The interior is inset by the pen width on every side.
  const int w = std::max(1, pen.width);
  Fill_Rect_Brush(*dc, target, RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}, *dc->state.brush,
                  dc->state.rop2);
  if (w == 1) {
    const POINT corners[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    // A rectangle one pixel wide or tall is filled with the pen colour, because the four corner
    // lines would have zero length or overlap.
    if (r.right - r.left == 1 || r.bottom - r.top == 1) {
      Fill_Rect(target, r, Pen_Color(*dc, pen), dc->state.rop2);
      return TRUE;
    }
    // Each line leaves out its end corner, which starts the next line, so each corner is drawn
    // once.
    for (int i = 0; i < 4; ++i) Draw_Line(*dc, target, corners[i], corners[(i + 1) % 4]);
    return TRUE;
  }
  // Wide pens: a band of the pen's width inside the rectangle.
  const uint32_t color = Pen_Color(*dc, pen);
  const int rop2 = dc->state.rop2;
  // The bands are clamped with min and max so thin rectangles stay inside r. Example: 10 x 10 with
  // width 3 gives rows 0 to 2 and 7 to 9, with sides spanning rows 3 to 6.
  Fill_Rect(target, RECT{r.left, r.top, r.right, std::min(r.bottom, r.top + w)}, color, rop2);
  Fill_Rect(target, RECT{r.left, std::max(r.top + w, r.bottom - w), r.right, r.bottom}, color, rop2);
  Fill_Rect(target, RECT{r.left, r.top + w, std::min(r.right, r.left + w), r.bottom - w}, color, rop2);
  Fill_Rect(target, RECT{std::max(r.left + w, r.right - w), r.top + w, r.right, r.bottom - w}, color, rop2);
  return TRUE;
}

BOOL Ellipse(HDC handle, int left, int top, int right, int bottom) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  const Target target = Target_Of(*dc);
  const RECT box = target.To_Surface(Normalized(left, top, right, bottom));
  if (box.right - box.left < 1 || box.bottom - box.top < 1) return TRUE;
  const std::vector<Span> spans = Ellipse_Spans(box);
  // Rows are indexed from box.top and columns are in surface coordinates; anything outside the
  // spans counts as outside.
  const auto inside = [&](int x, int row) {
    if (row < 0 || row >= static_cast<int>(spans.size())) return false;
    const Span& s = spans[static_cast<size_t>(row)];
    return x >= s.left && x <= s.right;
  };
  const Pen& pen = *dc->state.pen;
  const bool outline = pen.style != PS_NULL;
  const Brush& brush = *dc->state.brush;
  const uint32_t pen_color = Pen_Color(*dc, pen);
  for (int row = 0; row < static_cast<int>(spans.size()); ++row) {
    const int y = box.top + row;
    for (int x = spans[static_cast<size_t>(row)].left; x <= spans[static_cast<size_t>(row)].right; ++x) {
      // The outline is the ring of inside pixels with an outside neighbour.
      const bool edge = !inside(x - 1, row) || !inside(x + 1, row) || !inside(x, row - 1) || !inside(x, row + 1);
      if (edge && outline) {
        Plot(target, x, y, pen_color, dc->state.rop2);
      } else if (!brush.null) {
        Plot(target, x, y, Brush_Pixel(*dc, brush, x, y), dc->state.rop2);
      }
    }
  }
  return TRUE;
}

// The interior is filled a row at a time, then the outline is drawn, closing from the last point
// back to the first.
BOOL Polygon(HDC handle, const POINT* points, int count) {
  DC* dc = Find_DC(handle);
  if (!dc || !points || count < 2) return FALSE;
  const Target target = Target_Of(*dc);
  std::vector<POINT> p(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = To_Surface(target, points[i].x, points[i].y);
  const Brush& brush = *dc->state.brush;
  if (!brush.null) {
    int top = p[0].y, bottom = p[0].y;
    for (const POINT& q : p) top = std::min<int>(top, q.y), bottom = std::max<int>(bottom, q.y);
    // Only rows inside the clip are scanned.
    top = std::max<int>(top, target.clip.top);
    bottom = std::min<int>(bottom, target.clip.bottom - 1);
    std::vector<std::pair<double, int>> crossings;
    for (int y = top; y <= bottom; ++y) {
      // Edges crossed by the row's centre line, with their direction for the winding rule.
      const double cy = y + 0.5;
      crossings.clear();
      for (size_t i = 0; i < p.size(); ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % p.size()];
        // Half-open testing counts a vertex on the centre line once and skips horizontal edges.
        if ((a.y <= cy) == (b.y <= cy)) continue;
        crossings.emplace_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y), a.y < b.y ? 1 : -1);
      }
      // Crossings are sorted by x. In alternate mode, every even gap is filled; in winding mode,
      // gaps where the running direction sum is non-zero are filled.
      std::sort(crossings.begin(), crossings.end());
      int winding = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].second;
        const bool fill = dc->state.poly_fill_mode == WINDING ? winding != 0 : i % 2 == 0;
        if (!fill) continue;
        // Each gap fills the pixels whose centres lie between the crossings. Example: crossings at
        // 2.3 and 7.6 give x0 2 and x1 8, filling columns 2 to 7.
        const int x0 = static_cast<int>(std::ceil(crossings[i].first - 0.5));
        const int x1 = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
        Fill_Rect_Brush(*dc, target, RECT{x0, y, x1, y + 1}, brush, dc->state.rop2);
      }
    }
  }
  for (int i = 0; i < count; ++i)
    Draw_Line(*dc, target, p[static_cast<size_t>(i)], p[static_cast<size_t>((i + 1) % count)]);
  return TRUE;
}

BOOL DrawEdge(HDC handle, RECT* rect, UINT edge, UINT flags) {
  DC* dc = Find_DC(handle);
  if (!dc || !rect) return FALSE;
  const Target target = Target_Of(*dc);
  // When both raised and sunken bits are set for a ring, raised wins.
  const bool outer_raised = edge & BDR_RAISEDOUTER, outer_sunken = !outer_raised && (edge & BDR_SUNKENOUTER);
  const bool inner_raised = edge & BDR_RAISEDINNER, inner_sunken = !inner_raised && (edge & BDR_SUNKENINNER);
  const bool has_outer = outer_raised || outer_sunken, has_inner = inner_raised || inner_sunken;

  struct Ring {
    bool present;
    int top_left, bottom_right;  // system colour indexes
  };
  Ring outer{has_outer, COLOR_3DLIGHT, COLOR_3DDKSHADOW}, inner{has_inner, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
  if (outer_sunken) outer = {true, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
  if (inner_sunken) inner = {true, COLOR_3DDKSHADOW, COLOR_3DLIGHT};
  // Mixed rings, such as one raised and one sunken, use only highlight and shadow. Soft edges swap
  // the top-left colours between the rings.
  if (has_outer && has_inner && outer_raised != inner_raised) {
    // Etched and bump edges are drawn with the shadow and highlight colours only.
    outer = {true, outer_raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW,
             outer_raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT};
    inner = {true, inner_raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW,
             inner_raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT};
  } else if ((flags & BF_SOFT) && has_outer && has_inner) {
    std::swap(outer.top_left, inner.top_left);
  }
  // Mono overrides flat, and both replace every colour chosen above.
  if (flags & BF_MONO) {
    outer = {has_outer, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
    inner = {has_inner, COLOR_WINDOW, COLOR_WINDOW};
  } else if (flags & BF_FLAT) {
    outer = {has_outer, COLOR_BTNSHADOW, COLOR_BTNSHADOW};
    inner = {has_inner, COLOR_BTNFACE, COLOR_BTNFACE};
  }

  RECT r = *rect;
  // Each ring paints only the flagged sides, one pixel wide, then shrinks r on those sides so the
  // inner ring lies inside. Top and left sides stop one pixel short, so the dark sides own the far
  // corners.
  for (const Ring& ring : {outer, inner}) {
    if (!ring.present || r.right <= r.left || r.bottom <= r.top) continue;
    const uint32_t light = Pixel_From_Colorref(GetSysColor(ring.top_left));
    const uint32_t dark = Pixel_From_Colorref(GetSysColor(ring.bottom_right));
    const RECT s = target.To_Surface(r);
    if (flags & BF_TOP) Fill_Rect(target, RECT{s.left, s.top, s.right - 1, s.top + 1}, light, R2_COPYPEN);
    if (flags & BF_LEFT) Fill_Rect(target, RECT{s.left, s.top, s.left + 1, s.bottom - 1}, light, R2_COPYPEN);
    if (flags & BF_BOTTOM) Fill_Rect(target, RECT{s.left, s.bottom - 1, s.right, s.bottom}, dark, R2_COPYPEN);
    if (flags & BF_RIGHT) Fill_Rect(target, RECT{s.right - 1, s.top, s.right, s.bottom}, dark, R2_COPYPEN);
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  // The middle uses COLOR_WINDOW when mono and COLOR_BTNFACE otherwise. With BF_ADJUST, the caller
  // gets back the rectangle left inside the rings.
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
    Fill_Rect(target, target.To_Surface(r),
              Pixel_From_Colorref(GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE)), R2_COPYPEN);
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFocusRect(HDC handle, const RECT* rect) {
  DC* dc = Find_DC(handle);
  if (!dc || !rect) return FALSE;
  const Target target = Target_Of(*dc);
  const RECT r = target.To_Surface(*rect);
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // Every other pixel of the frame, counted from the DC's origin, is inverted.
  const auto invert = [&](int x, int y) {
    // Only pixels whose offset from the DC origin sums to an even number are inverted, so drawing
    // the same rectangle again restores it.
    if (((x - dc->origin.x + y - dc->origin.y) & 1) == 0) Plot(target, x, y, 0, R2_NOT);
  };
  for (int x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    // In a one-row rectangle the bottom row is the top row, and inverting it twice would cancel it
    // out.
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  return TRUE;
}

BOOL DrawDragRect(HDC handle, const RECT* rect, SIZE size, const RECT* last_rect, SIZE last_size, HBRUSH brush_handle,
                  HBRUSH last_brush_handle) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  const Target target = Target_Of(*dc);
  // A null brush handle means the halftone brush. The previous frame's brush defaults to the new
  // one, and an unknown handle fails.
  const Brush* brush = brush_handle ? Resolve_Brush(brush_handle) : &Halftone_Brush();
  const Brush* last_brush = last_brush_handle ? Resolve_Brush(last_brush_handle) : brush;
  if (!brush || !last_brush) return FALSE;
  // The previous frame is inverted back first, then the new one is drawn, so repeated calls move a
  // single frame.
  if (last_rect) Xor_Frame(*dc, target, *last_rect, last_size, *last_brush);
  if (rect) Xor_Frame(*dc, target, *rect, size, *brush);
  return TRUE;
}

BOOL PatBlt(HDC handle, int x, int y, int width, int height, DWORD rop) {
  DC* dc = Find_DC(handle);
  // Operations that need a source are refused.
  if (!dc || Rop_Uses_Source(rop)) return FALSE;
  const Target target = Target_Of(*dc);
  // Normalizing lets negative widths or heights extend left or up.
  RECT r = target.To_Surface(Normalized(x, y, x + width, y + height));
  if (!IntersectRect(&r, &r, &target.clip)) return TRUE;
  const Brush& brush = *dc->state.brush;
  const unsigned table = (rop >> 16) & 0xFF;
  const bool uses_pattern = ((table >> 4) & 0x0F) != (table & 0x0F);
  // When the pattern matters but the brush is null, nothing is drawn and the call still succeeds.
  if (uses_pattern && brush.null) return TRUE;
  for (int row = r.top; row < r.bottom; ++row) {
    uint32_t* pixels = target.Row(row);
    for (int col = r.left; col < r.right; ++col) {
      const uint32_t pattern = uses_pattern ? Brush_Pixel(*dc, brush, col, row) : 0;
      // The source input is always 0.
      pixels[col] = Apply_Rop3(rop, pattern, 0, pixels[col]);
    }
  }
  return TRUE;
}
