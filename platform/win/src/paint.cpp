// Painting: update rectangles, WM_PAINT with BeginPaint/EndPaint, erasing, the non-client frame
// and its metrics, device contexts over the top-level windows' surfaces, locking updates.

#include <algorithm>
#include <cstring>

#include "gdi/wingdi.h"
#include "internal.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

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

RECT Subtract(RECT from, const RECT& r) {
  RECT overlap;
  if (!IntersectRect(&overlap, &from, &r)) return from;
  bool full_height = r.top <= from.top && r.bottom >= from.bottom;
  bool full_width = r.left <= from.left && r.right >= from.right;
  if (full_height && full_width) return RECT{};
  if (full_height && r.left <= from.left)
    from.left = r.right;
  else if (full_height && r.right >= from.right)
    from.right = r.left;
  else if (full_width && r.top <= from.top)
    from.top = r.bottom;
  else if (full_width && r.bottom >= from.bottom)
    from.bottom = r.top;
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
    auto& desktop = St().locked == Desktop_Handle() ? St().locked_screen : St().desktop_surface;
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
  if (needs) Send_Paint(hwnd);
  if (!children) return;
  for (HWND kid : kids) Paint_Now(kid, true);
}

}  // namespace

void Send_Paint(HWND hwnd) {
  uint64_t count;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    count = w->begin_paint_count;
    w->internal_paint = false;
  }
  SendMessage(hwnd, WM_PAINT, 0, 0);
  // A window procedure that never calls BeginPaint would be asked to paint forever.
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (w && w->begin_paint_count == count) {
    SetRectEmpty(&w->update);
    w->erase = w->frame = false;
  }
}

RECT Close_Box(DWORD style, DWORD ex_style, int window_width) {
  int border = Frame_Insets(style, ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false).left;
  bool tool = ex_style & WS_EX_TOOLWINDOW;
  int height = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYSIZE) - 4;
  int width = tool ? height : GetSystemMetrics(SM_CXSIZE) - 2;
  int right = window_width - border - 2, top = border + 2;
  return RECT{right - width, top, right, top + height};
}

gdi::Surface Compose_Screen() {
  gdi::Surface screen = St().desktop_surface;
  for (auto it = St().top_levels.rbegin(); it != St().top_levels.rend(); ++it) {
    Window* w = Find(*it);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE)) continue;
    const gdi::Surface& from = *Ensure_Surface(w);
    for (int row = std::max(0, -w->rect.top); row < from.height && w->rect.top + row < screen.height; ++row) {
      int first = std::max(0, -w->rect.left), last = std::min(from.width, screen.width - w->rect.left);
      if (first >= last) continue;
      std::copy(
          from.pixels.begin() + static_cast<ptrdiff_t>(row) * from.width + first,
          from.pixels.begin() + static_cast<ptrdiff_t>(row) * from.width + last,
          screen.pixels.begin() + static_cast<ptrdiff_t>(w->rect.top + row) * screen.width + w->rect.left + first);
    }
  }
  return screen;
}

bool Needs_Paint(const Window* w) {
  return !IsRectEmpty(&w->update) || w->frame || w->internal_paint;
}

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
                  std::min(width, top->surface->width), resized.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    *top->surface = std::move(resized);
  }
  return top->surface.get();
}

namespace {

// Invalidates the part of `w` under `area` (w's window rectangle in its parent's coordinates)
// and what it covers below, without looking at what lies above.
void Invalidate_Covered(Window* w, const RECT& area, bool erase) {
  RECT covered;
  if (!IntersectRect(&covered, &w->rect, &area)) return;
  RECT inside;
  bool touches_frame = !IntersectRect(&inside, &covered, &w->client) || !EqualRect(&inside, &covered);
  OffsetRect(&covered, -w->client.left, -w->client.top);
  Invalidate(w, &covered, erase, touches_frame, true, false);
}

// Windows above w, or above one of its ancestors, that overlap the area (w's client
// coordinates) paint after it, so that they stay on top.
void Invalidate_Above(Window* w, RECT area, bool erase) {
  OffsetRect(&area, w->client.left, w->client.top);
  while (w->parent) {
    Window* parent = Find(w->parent);
    for (HWND s : parent->children) {
      if (s == w->handle) break;
      Window* sibling = Find(s);
      if (sibling->style & WS_VISIBLE) Invalidate_Covered(sibling, area, erase);
    }
    RECT parent_client{0, 0, Width(parent->client), Height(parent->client)};
    if (!IntersectRect(&area, &area, &parent_client)) return;
    OffsetRect(&area, parent->client.left, parent->client.top);
    w = parent;
  }
}

}  // namespace

void Invalidate(Window* w, const RECT* client_rect, bool erase, bool frame, bool children, bool above) {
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
  if (IsRectEmpty(&r)) return;
  if (above) Invalidate_Above(w, r, erase);
  if (!children) return;
  // The parent's drawing is not clipped around its children, so what it repaints they repaint.
  // Children's rectangles are in this window's client coordinates, like r.
  for (HWND c : w->children) Invalidate_Covered(Find(c), r, erase);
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

LRESULT Default_Erase(HWND hwnd, HDC dc) {
  HBRUSH brush;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || !w->cls->background || !dc) return 0;
    brush = w->cls->background;
  }
  RECT box;
  GetClipBox(dc, &box);
  FillRect(dc, &box, brush);
  return 1;
}

namespace {

HFONT Caption_Font() {
  // Shared by every caption and kept for the life of the process.
  static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  return font;
}

void Draw_Close_Box(HDC dc, const RECT& box) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
  int half = (std::min(Width(box), Height(box)) - 6) / 2;
  int cx = (box.left + box.right) / 2 - 1, cy = (box.top + box.bottom) / 2 - 1;
  for (int d = 0; d < 2; ++d) {
    MoveToEx(dc, cx - half + d, cy - half, nullptr);
    LineTo(dc, cx + half + 1 + d, cy + half + 1);
    MoveToEx(dc, cx + half + d, cy - half, nullptr);
    LineTo(dc, cx - half - 1 + d, cy + half + 1);
  }
  SelectObject(dc, old);
}

}  // namespace

LRESULT Default_Nc_Paint(HWND hwnd) {
  DWORD style, ex;
  bool active, menu;
  std::string text;
  RECT r, client;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    style = w->style;
    ex = w->ex_style;
    active = St().active == Root(w)->handle;
    menu = !w->parent && w->menu;
    text = w->text;
    r = RECT{0, 0, Width(w->rect), Height(w->rect)};
    client = RECT{w->client.left - w->rect.left, w->client.top - w->rect.top, w->client.right - w->rect.left,
                  w->client.bottom - w->rect.top};
  }
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return 0;
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    int border = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 2; i < border; ++i) {
      FrameRect(dc, &r, face);
      InflateRect(&r, -1, -1);
    }
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if ((style & WS_CAPTION) == WS_CAPTION) {
    int height = GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    RECT bar{r.left, r.top, r.right, r.top + height - 1};
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{r.left, bar.bottom, r.right, bar.bottom + 1};
    FillRect(dc, &line, face);
    if (style & WS_SYSMENU) Draw_Close_Box(dc, Close_Box(style, ex, Width(r) + 2 * r.left));
    RECT label = bar;
    label.left += 4;
    if (style & WS_SYSMENU) label.right -= GetSystemMetrics(SM_CXSIZE) + 2;
    HGDIOBJ old_font = SelectObject(dc, Caption_Font());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &label,
             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old_font);
    r.top += height;
  }
  if (menu) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    Paint_Menu_Bar(hwnd, dc, bar);
    r.top = bar.bottom;
  }
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Scroll bars are drawn by their own code; until then their places show the face colour.
  if (style & WS_VSCROLL) {
    RECT bar{client.right, r.top, r.right, r.bottom};
    FillRect(dc, &bar, face);
  }
  if (style & WS_HSCROLL) {
    RECT bar{r.left, client.bottom, r.right, r.bottom};
    FillRect(dc, &bar, face);
  }
  ReleaseDC(hwnd, dc);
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
      RECT box = Close_Box(w->style, w->ex_style, Width(window));
      OffsetRect(&box, window.left, window.top);
      if ((w->style & WS_SYSMENU) && PtInRect(&box, screen)) return HTCLOSE;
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
    return RedrawWindow(nullptr, nullptr, nullptr,
                        RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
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
    ++w->begin_paint_count;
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

HDC GetDC(HWND hwnd) {
  return Make_DC(hwnd, false, nullptr, false);
}

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
  return Make_DC(hwnd, flags & DCX_WINDOW, nullptr, flags & DCX_LOCKWINDOWUPDATE);
}

HDC GetWindowDC(HWND hwnd) {
  return Make_DC(hwnd, true, nullptr, false);
}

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
      if (hwnd == Desktop_Handle() && St().locked != hwnd) St().locked_screen = Compose_Screen();
      St().locked = hwnd;
      return TRUE;
    }
    old = St().locked;
    St().locked = nullptr;
    St().locked_screen = gdi::Surface();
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
    case SM_CXVIRTUALSCREEN:
      return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return height;
    case SM_CYFULLSCREEN:
      return height - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYCAPTION:
      return 19;  // 18 of caption bar and the line under it
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CMONITORS:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
      return 12;
    case SM_CYSMSIZE:
      return 14;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_CXMAXIMIZED:
      return width + 8;
    case SM_CYMAXIMIZED:
      return height + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    default:
      return 0;
  }
}

namespace win {

void Set_Screen_Size(int width, int height) {
  Lock lock(St().mutex);
  St().screen_width = width;
  St().screen_height = height;
  St().desktop_surface = gdi::Surface(width, height, gdi::Pixel_From_Colorref(GetSysColor(COLOR_BACKGROUND)));
}

gdi::Surface* Desktop_Surface() {
  Lock lock(St().mutex);
  return &St().desktop_surface;
}

gdi::Surface Capture_Screen() {
  Lock lock(St().mutex);
  return St().locked == Desktop_Handle() ? St().locked_screen : Compose_Screen();
}

COLORREF Screen_Pixel(POINT screen) {
  Lock lock(St().mutex);
  if (St().locked == Desktop_Handle()) {
    const gdi::Surface& frozen = St().locked_screen;
    if (screen.x < 0 || screen.y < 0 || screen.x >= frozen.width || screen.y >= frozen.height) return 0;
    return gdi::Colorref_From_Pixel(frozen.Get_Pixel(screen.x, screen.y));
  }
  for (HWND top : St().top_levels) {
    Window* w = Find(top);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE) || !PtInRect(&w->rect, screen)) continue;
    return gdi::Colorref_From_Pixel(Ensure_Surface(w)->Get_Pixel(screen.x - w->rect.left, screen.y - w->rect.top));
  }
  const gdi::Surface& desktop = St().desktop_surface;
  if (screen.x < 0 || screen.y < 0 || screen.x >= desktop.width || screen.y >= desktop.height) return 0;
  return gdi::Colorref_From_Pixel(desktop.Get_Pixel(screen.x, screen.y));
}

gdi::Surface* Window_Surface(HWND top_level) {
  Lock lock(St().mutex);
  Window* w = Find(top_level);
  if (!w || w->parent) return nullptr;
  return Ensure_Surface(w);
}

}  // namespace win
