// Painting: update rectangles, WM_PAINT with BeginPaint/EndPaint, erasing, the non-client frame
// and its metrics, device contexts over the top-level windows' surfaces, locking updates.

#include <algorithm>
#include <cstring>

#include "internal.h"

namespace win::detail {
namespace {

// The classic palette for the system colour brushes ((HBRUSH)(COLOR_xxx + 1)) of window classes.
uint32_t System_Colour_Pixel(int index) {
  static const uint32_t kColours[] = {
      0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
      0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0,
      0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000,
      0xFFFFE1, 0xB5B5B5, 0x0000FF, 0x1084D0, 0xB5B5B5, 0x000080, 0xC0C0C0};
  if (index < 0 || index >= static_cast<int>(std::size(kColours))) return 0xFFFFFF;
  return kColours[index];
}

constexpr int kColourFace = 15;
constexpr int kColourShadow = 16;
constexpr int kColourHighlight = 20;
constexpr int kColourDarkShadow = 21;
constexpr int kColourLight = 22;
constexpr int kColourActiveCaption = 2;
constexpr int kColourInactiveCaption = 3;
constexpr int kColourWindowFrame = 6;

uint32_t Brush_Pixel(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  if (value >= 1 && value <= 31) return System_Colour_Pixel(static_cast<int>(value) - 1);
  return 0xFFFFFF;
}

struct Area {
  gdi::Surface* surface = nullptr;
  POINT origin{};  // surface point of the area's (0,0)
  RECT clip{};     // surface coordinates
};

// Where a window's client or whole area lies on its top-level surface, clipped to what of it
// is visible inside its ancestors' client areas.
Area Area_Of(Window* w, bool window_area, bool ignore_lock) {
  Area a;
  Window* top = Root(w);
  a.surface = Ensure_Surface(top);
  RECT area = window_area ? Window_Rect_Screen(w) : Client_Rect_Screen(w);
  RECT clip = area;
  for (Window* p = w->parent ? Find(w->parent) : nullptr; p; p = p->parent ? Find(p->parent) : nullptr) {
    RECT pc = Client_Rect_Screen(p);
    IntersectRect(&clip, &clip, &pc);
  }
  if (!Is_Visible_Chain(w) || (!ignore_lock && Is_Locked(w))) SetRectEmpty(&clip);
  a.origin = POINT{area.left - top->rect.left, area.top - top->rect.top};
  OffsetRect(&clip, -top->rect.left, -top->rect.top);
  a.clip = clip;
  return a;
}

void Fill(const Area& a, RECT r, uint32_t pixel) {
  OffsetRect(&r, a.origin.x, a.origin.y);
  if (!IntersectRect(&r, &r, &a.clip)) return;
  RECT bounds{0, 0, a.surface->width, a.surface->height};
  if (!IntersectRect(&r, &r, &bounds)) return;
  for (int y = r.top; y < r.bottom; ++y) {
    std::fill_n(a.surface->pixels.begin() + static_cast<ptrdiff_t>(y) * a.surface->width + r.left, r.right - r.left,
                pixel);
  }
}

// Two-colour frame one pixel wide: top and left in one colour, bottom and right in the other.
void Frame(const Area& a, const RECT& r, uint32_t top_left, uint32_t bottom_right) {
  Fill(a, RECT{r.left, r.top, r.right - 1, r.top + 1}, top_left);
  Fill(a, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
  Fill(a, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
  Fill(a, RECT{r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

RECT Subtract(RECT from, const RECT& r) {
  RECT overlap;
  if (!IntersectRect(&overlap, &from, &r)) return from;
  bool full_height = r.top <= from.top && r.bottom >= from.bottom;
  bool full_width = r.left <= from.left && r.right >= from.right;
  if (full_height && full_width) return RECT{};
  if (full_height && r.left <= from.left) from.left = r.right;
  else if (full_height && r.right >= from.right) from.right = r.left;
  else if (full_width && r.top <= from.top) from.top = r.bottom;
  else if (full_width && r.bottom >= from.bottom) from.bottom = r.top;
  return from;  // a hole in the middle cannot be taken out of a rectangle: it stays to paint
}

void Validate(Window* w, const RECT* rect, bool children) {
  if (!rect) {
    SetRectEmpty(&w->update);
    w->erase = false;
  } else {
    w->update = Subtract(w->update, *rect);
    if (IsRectEmpty(&w->update)) SetRectEmpty(&w->update), w->erase = false;
  }
  if (!children) return;
  for (HWND c : w->children) {
    Window* child = Find(c);
    if (!rect) {
      Validate(child, nullptr, true);
      child->frame = false;
      continue;
    }
    RECT rc = *rect;
    OffsetRect(&rc, -child->client.left, -child->client.top);
    Validate(child, &rc, true);
  }
}

HDC Register_DC(HDC dc) {
  if (dc) St().window_dcs.insert(dc);
  return dc;
}

HDC Make_DC(HWND hwnd, bool window_area, const RECT* limit, bool ignore_lock) {
  Lock lock(St().mutex);
  if (!hwnd || hwnd == Desktop_Handle()) {
    auto& desktop = St().desktop_surface;
    RECT clip{0, 0, desktop.width, desktop.height};
    if (limit) IntersectRect(&clip, &clip, limit);
    return Register_DC(gdi::Create_Surface_DC(&desktop, POINT{0, 0}, clip));
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  Area a = Area_Of(w, window_area, ignore_lock);
  if (limit) {
    RECT l = *limit;
    OffsetRect(&l, a.origin.x, a.origin.y);
    IntersectRect(&a.clip, &a.clip, &l);
  }
  return Register_DC(gdi::Create_Surface_DC(a.surface, a.origin, a.clip));
}

void Paint_Now(HWND hwnd, bool children) {
  bool needs;
  std::vector<HWND> kids;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    needs = Is_Visible_Chain(w) && Needs_Paint(w) && !Is_Locked(w);
    kids.assign(w->children.rbegin(), w->children.rend());
  }
  if (needs) {
    SendMessage(hwnd, WM_PAINT, 0, 0);
    Lock lock(St().mutex);
    if (Window* w = Find(hwnd)) {
      SetRectEmpty(&w->update);
      w->erase = w->frame = w->internal_paint = false;
    }
  }
  if (!children) return;
  for (HWND kid : kids) Paint_Now(kid, true);
}

}  // namespace

bool Needs_Paint(const Window* w) { return !IsRectEmpty(&w->update) || w->frame || w->internal_paint; }

bool Is_Locked(const Window* w) {
  HWND locked = St().locked;
  if (!locked) return false;
  return locked == Desktop_Handle() || Is_Descendant(locked, w->handle);
}

gdi::Surface* Ensure_Surface(Window* top) {
  int width = Width(top->rect), height = Height(top->rect);
  if (!top->surface) {
    top->surface = std::make_unique<gdi::Surface>(width, height, 0xFFFFFF);
  } else if (top->surface->width != width || top->surface->height != height) {
    // Resized in place: device contexts keep pointing at the same surface object.
    gdi::Surface resized(width, height, 0xFFFFFF);
    for (int y = 0; y < std::min(height, top->surface->height); ++y) {
      std::copy_n(top->surface->pixels.begin() + static_cast<ptrdiff_t>(y) * top->surface->width,
                  std::min(width, top->surface->width),
                  resized.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    *top->surface = std::move(resized);
  }
  return top->surface.get();
}

void Invalidate(Window* w, const RECT* client_rect, bool erase, bool frame, bool children) {
  RECT client{0, 0, Width(w->client), Height(w->client)};
  RECT r = client;
  if (client_rect) IntersectRect(&r, client_rect, &client);
  if (frame && !EqualRect(&w->client, &w->rect)) w->frame = true;
  if (!IsRectEmpty(&r)) {
    if (IsRectEmpty(&w->update)) {
      w->update = r;
    } else {
      UnionRect(&w->update, &w->update, &r);
    }
    w->erase = w->erase || erase;
  }
  Wake(*w->queue);
  if (!children) return;
  // The parent's drawing is not clipped around its children, so what it repaints they repaint.
  // Children's rectangles are in this window's client coordinates, like r.
  const RECT& in_parent = r;
  for (HWND c : w->children) {
    Window* child = Find(c);
    RECT covered;
    if (IsRectEmpty(&in_parent) || !IntersectRect(&covered, &child->rect, &in_parent)) continue;
    RECT inside;
    bool touches_frame = !IntersectRect(&inside, &covered, &child->client) || !EqualRect(&inside, &covered);
    RECT rc = covered;
    OffsetRect(&rc, -child->client.left, -child->client.top);
    Invalidate(child, &rc, erase, touches_frame, true);
  }
}

void Invalidate_Frame(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w || EqualRect(&w->client, &w->rect)) return;
  w->frame = true;
  Wake(*w->queue);
}

void Invalidate_Parent_Area(Window* w) {
  if (!w->parent) return;
  // w->rect is in the parent's client coordinates already.
  Invalidate(Find(w->parent), &w->rect, true, false, true);
}

LRESULT Default_Erase(HWND hwnd, HDC) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w || !w->cls->background) return 0;
  Fill(Area_Of(w, false, false), w->erase_rect, Brush_Pixel(w->cls->background));
  return 1;
}

LRESULT Default_Nc_Paint(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  Area a = Area_Of(w, true, false);
  RECT r{0, 0, Width(w->rect), Height(w->rect)};
  DWORD style = w->style, ex = w->ex_style;
  uint32_t face = System_Colour_Pixel(kColourFace);
  if (style & WS_THICKFRAME || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    int border = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
    Frame(a, r, System_Colour_Pixel(kColourLight), System_Colour_Pixel(kColourDarkShadow));
    InflateRect(&r, -1, -1);
    Frame(a, r, System_Colour_Pixel(kColourHighlight), System_Colour_Pixel(kColourShadow));
    InflateRect(&r, -1, -1);
    for (int i = 2; i < border; ++i) {
      Frame(a, r, face, face);
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    uint32_t frame = System_Colour_Pixel(kColourWindowFrame);
    Frame(a, r, frame, frame);
    InflateRect(&r, -1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    bool active = St().active == Root(w)->handle;
    Fill(a, RECT{r.left, r.top, r.right, r.top + height - 1},
         System_Colour_Pixel(active ? kColourActiveCaption : kColourInactiveCaption));
    Fill(a, RECT{r.left, r.top + height - 1, r.right, r.top + height}, face);
    r.top += height;
  }
  if (!w->parent && w->menu) {
    Fill(a, RECT{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)}, face);
    r.top += GetSystemMetrics(SM_CYMENU);
  }
  if (ex & WS_EX_CLIENTEDGE) {
    Frame(a, r, System_Colour_Pixel(kColourShadow), System_Colour_Pixel(kColourHighlight));
    InflateRect(&r, -1, -1);
    Frame(a, r, System_Colour_Pixel(kColourDarkShadow), System_Colour_Pixel(kColourLight));
    InflateRect(&r, -1, -1);
  }
  if (ex & WS_EX_STATICEDGE) {
    Frame(a, r, System_Colour_Pixel(kColourShadow), System_Colour_Pixel(kColourHighlight));
    InflateRect(&r, -1, -1);
  }
  // Scroll bars are drawn by their own code; until then their places show the face colour.
  RECT client{w->client.left - w->rect.left, w->client.top - w->rect.top, w->client.right - w->rect.left,
              w->client.bottom - w->rect.top};
  if (style & WS_VSCROLL) Fill(a, RECT{client.right, r.top, r.right, r.bottom}, face);
  if (style & WS_HSCROLL) Fill(a, RECT{r.left, client.bottom, r.right, r.bottom}, face);
  return 0;
}

LRESULT Default_Nc_Hit_Test(HWND hwnd, POINT screen) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return HTNOWHERE;
  RECT window = Window_Rect_Screen(w);
  if (!PtInRect(&window, screen)) return HTNOWHERE;
  RECT client = Client_Rect_Screen(w);
  if (PtInRect(&client, screen)) return HTCLIENT;
  RECT in = Frame_Insets(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false);
  int border = in.left;
  RECT inner{window.left + border, window.top + border, window.right - border, window.bottom - border};
  if (!PtInRect(&inner, screen)) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    bool left = screen.x < inner.left, right = screen.x >= inner.right;
    bool top = screen.y < inner.top, bottom = screen.y >= inner.bottom;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
  }
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics((w->ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (screen.y < inner.top + height) {
      if ((w->style & WS_SYSMENU) && screen.x >= inner.right - GetSystemMetrics(SM_CXSIZE)) return HTCLOSE;
      return HTCAPTION;
    }
  }
  if ((w->style & WS_VSCROLL) && screen.x >= client.right && screen.y < client.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && screen.y >= client.bottom && screen.x < client.right) return HTHSCROLL;
  if (!w->parent && w->menu && screen.y < client.top) return HTMENU;
  return HTBORDER;
}

}  // namespace win::detail

using namespace win::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd || hwnd == Desktop_Handle()) {
    return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
  }
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  Invalidate(w, rect, erase, false, true);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  Validate(w, rect, false);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->update;
  return !IsRectEmpty(&w->update);
}

BOOL UpdateWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  Paint_Now(hwnd, true);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd || hwnd == Desktop_Handle()) {
    for (HWND top : win::Top_Level_Windows()) RedrawWindow(top, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  bool children = !(flags & RDW_NOCHILDREN);
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) Invalidate(w, rect, flags & RDW_ERASE, flags & RDW_FRAME, children);
    if (flags & RDW_INTERNALPAINT) {
      w->internal_paint = true;
      Wake(*w->queue);
    }
    if (flags & RDW_NOINTERNALPAINT) w->internal_paint = false;
    if (flags & RDW_VALIDATE) {
      Validate(w, rect, children);
      if (flags & RDW_NOFRAME) w->frame = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) Paint_Now(hwnd, children);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  bool frame;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    frame = w->frame;
    w->frame = false;
  }
  if (frame) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  RECT rc;
  bool erase;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    RECT client{0, 0, Width(w->client), Height(w->client)};
    IntersectRect(&rc, &w->update, &client);
    erase = w->erase;
    SetRectEmpty(&w->update);
    w->erase = false;
    w->internal_paint = false;
    w->erase_rect = rc;
  }
  memset(paint, 0, sizeof *paint);
  paint->hdc = Make_DC(hwnd, false, &rc, false);
  paint->rcPaint = rc;
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

HDC GetDC(HWND hwnd) { return Make_DC(hwnd, false, nullptr, false); }

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
  return Make_DC(hwnd, flags & DCX_WINDOW, nullptr, flags & DCX_LOCKWINDOWUPDATE);
}

HDC GetWindowDC(HWND hwnd) { return Make_DC(hwnd, true, nullptr, false); }

int ReleaseDC(HWND, HDC dc) {
  Lock lock(St().mutex);
  if (!St().window_dcs.erase(dc)) return 0;
  gdi::Delete_Surface_DC(dc);
  return 1;
}

BOOL LockWindowUpdate(HWND hwnd) {
  HWND old;
  {
    Lock lock(St().mutex);
    if (hwnd) {
      if (St().locked && St().locked != hwnd) return FALSE;
      if (hwnd != Desktop_Handle() && !Find(hwnd)) return FALSE;
      St().locked = hwnd;
      return TRUE;
    }
    old = St().locked;
    St().locked = nullptr;
  }
  // What was drawn meanwhile was held back: the locked windows paint anew.
  if (old) RedrawWindow(old, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  Wake_All_Queues();
  return TRUE;
}

int GetSystemMetrics(int index) {
  int width, height;
  {
    Lock lock(St().mutex);
    width = St().screen_width;
    height = St().screen_height;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return height;
    case SM_CYFULLSCREEN: return height - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION: return 19;  // 18 of caption bar and the line under it
    case SM_CYMENU: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CMONITORS: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: return 12;
    case SM_CYSMSIZE: return 14;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK: return 27;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXMAXIMIZED: return width + 8;
    case SM_CYMAXIMIZED: return height + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    default: return 0;
  }
}

namespace win {

void Set_Screen_Size(int width, int height) {
  Lock lock(St().mutex);
  St().screen_width = width;
  St().screen_height = height;
  St().desktop_surface = gdi::Surface(width, height, 0x008080);
}

gdi::Surface* Desktop_Surface() {
  Lock lock(St().mutex);
  return &St().desktop_surface;
}

gdi::Surface* Window_Surface(HWND top_level) {
  Lock lock(St().mutex);
  Window* w = Find(top_level);
  if (!w || w->parent) return nullptr;
  return Ensure_Surface(w);
}

}  // namespace win
