// Painting: update rectangles, WM_PAINT with BeginPaint/EndPaint, erasing, device contexts
// over the top-level windows' surfaces, damage told to the presenter, locking updates.

#include <algorithm>
#include <cstring>

#include "gdi/wingdi.h"
#include "internal.h"

namespace win::detail {
namespace {

struct Area {
  // Always the top-level root's surface, since child windows draw into their root's buffer.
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
  // Each ancestor's client area is intersected in turn, so any part of w lying outside an
  // ancestor's client area gets no pixels. Siblings that overlap w are not cut out.
  for (Window* p = w->parent ? Find(w->parent) : nullptr; p; p = p->parent ? Find(p->parent) : nullptr) {
    RECT pc = Client_Rect_Screen(p);
    IntersectRect(&clip, &clip, &pc);
  }
  // A hidden window, or a locked one unless ignore_lock is set (DCX_LOCKWINDOWUPDATE), gets an
  // empty clip and so draws nothing.
  if (!Is_Visible_Chain(w) || (!ignore_lock && Is_Locked(w))) SetRectEmpty(&clip);
  // Screen coordinates become surface coordinates by subtracting the root's rectangle.
  a.origin = POINT{area.left - top->rect.left, area.top - top->rect.top};
  OffsetRect(&clip, -top->rect.left, -top->rect.top);
  a.clip = clip;
  return a;
}

// Takes r out of from only when the remainder is still a rectangle. For example, {0,0,100,50}
// minus {0,0,30,50} gives {30,0,100,50}, while a corner or middle overlap leaves from unchanged.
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

// A null rect validates everything and clears erase. Otherwise erase is cleared only once nothing
// is left to paint.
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
      // Validating a whole subtree also drops each child's pending frame, but not the window's own
      // frame.
      child->frame = false;
      continue;
    }
    RECT rc = *rect;
    // Children keep their update in their own client coordinates, and child->client lies in this
    // window's client coordinates, so the offset converts between them.
    OffsetRect(&rc, -child->client.left, -child->client.top);
    Validate(child, &rc, true);
  }
}

// Each DC is recorded with its root and clip so that ReleaseDC can turn it into damage. Desktop
// DCs carry no root and so report none.
HDC Register_DC(HDC dc, HWND top, const RECT& clip) {
  if (dc) With_Screen([&](Screen& screen) { screen.dcs[dc] = WindowDC{top, clip}; });
  return dc;
}

HDC Make_DC(HWND hwnd, bool window_area, const RECT* limit, bool ignore_lock) {
  Lock lock(St().mutex);
  if (!hwnd || hwnd == Desktop_Handle()) {
    gdi::Surface* desktop = With_Screen(
        [](Screen& screen) { return screen.locked == Desktop_Handle() ? &screen.locked_screen : &screen.desktop; });
    RECT clip{0, 0, desktop->width, desktop->height};
    if (limit) IntersectRect(&clip, &clip, limit);
    return Register_DC(gdi::Create_Surface_DC(desktop, POINT{0, 0}, clip), nullptr, clip);
  }
  Window* w = Find(hwnd);
  // A surface is drawn only on its window's owner thread.
  if (!w || Root(w)->queue != Current_Queue()) return nullptr;
  Area a = Area_Of(w, window_area, ignore_lock);
  if (limit) {
    RECT l = *limit;
    // limit is in the area's own coordinates; the origin moves it onto the surface before
    // clipping.
    OffsetRect(&l, a.origin.x, a.origin.y);
    IntersectRect(&a.clip, &a.clip, &l);
  }
  return Register_DC(gdi::Create_Surface_DC(a.surface, a.origin, a.clip), Root(w)->handle, a.clip);
}

void Paint_Now(HWND hwnd, bool children) {
  bool needs;
  std::vector<HWND> kids;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    needs = Is_Visible_Chain(w) && Needs_Paint(w) && !Is_Locked(w);
    // The children list runs topmost first (Invalidate_Above treats the entries before w as above
    // it). Reversing it paints bottom to top, so upper siblings end up on top. The window itself
    // is always painted before its children.
    kids.assign(w->children.rbegin(), w->children.rend());
  }
  // The lock is released first because the window procedure runs inside Send_Paint.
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
    // An internal paint request is consumed by one WM_PAINT whether or not BeginPaint is called.
    w->internal_paint = false;
  }
  SendMessage(hwnd, WM_PAINT, 0, 0);
  // A window procedure that never calls BeginPaint would be asked to paint forever.
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  // If BeginPaint ran, the count has changed and its own clearing stands. A window destroyed
  // during WM_PAINT is no longer found, so it is skipped.
  if (w && w->begin_paint_count == count) {
    SetRectEmpty(&w->update);
    w->erase = w->frame = false;
  }
}


void Flush_Damage(Queue& q) {
  std::vector<std::pair<HWND, RECT>> damaged;
  {
    Lock lock(St().mutex);
    for (HWND top : St().top_levels) {
      Window* w = Find(top);
      // Damage is taken and cleared under the lock, and the presenter is called after the lock is
      // released. If no presenter is installed, the taken damage is dropped.
      if (w->queue.get() != &q || IsRectEmpty(&w->damage)) continue;
      damaged.emplace_back(top, w->damage);
      SetRectEmpty(&w->damage);
    }
  }
  Presenter* presenter = Installed_Presenter();
  if (!presenter) return;
  for (auto& [top, rect] : damaged) presenter->Surface_Damaged(top, rect);
}

bool Needs_Paint(const Window* w) {
  return !IsRectEmpty(&w->update) || w->frame || w->internal_paint;
}

bool Is_Locked(const Window* w) {
  HWND locked = With_Screen([](Screen& screen) { return screen.locked; });
  if (!locked) return false;
  // Locking the desktop locks every window. Otherwise the result rests on Is_Descendant of the
  // locked window.
  return locked == Desktop_Handle() || Is_Descendant(locked, w->handle);
}


namespace {

// Invalidates the part of `w` under `area` (w's window rectangle in its parent's coordinates)
// and what it covers below, without looking at what lies above.
void Invalidate_Covered(Window* w, const RECT& area, bool erase) {
  RECT covered;
  if (!IntersectRect(&covered, &w->rect, &area)) return;
  RECT inside;
  // Frame contact means the covered part is not wholly inside the client rectangle. Both
  // rectangles are in the parent's client coordinates, like area.
  bool touches_frame = !IntersectRect(&inside, &covered, &w->client) || !EqualRect(&inside, &covered);
  OffsetRect(&covered, -w->client.left, -w->client.top);
  // above is false here, so the recursion never climbs back up.
  Invalidate(w, &covered, erase, touches_frame, true, false);
}

// Windows above w, or above one of its ancestors, that overlap the area (w's client
// coordinates) paint after it, so that they stay on top.
void Invalidate_Above(Window* w, RECT area, bool erase) {
  // The area is moved into the parent's client coordinates, where the sibling rectangles are.
  OffsetRect(&area, w->client.left, w->client.top);
  while (w->parent) {
    Window* parent = Find(w->parent);
    for (HWND s : parent->children) {
      if (s == w->handle) break;
      Window* sibling = Find(s);
      if (sibling->style & WS_VISIBLE) Invalidate_Covered(sibling, area, erase);
    }
    RECT parent_client{0, 0, Width(parent->client), Height(parent->client)};
    // The area is clipped to each parent's client area before climbing, and the climb stops once
    // nothing is left.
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
  // A window with no non-client area never gets the frame flag.
  if (frame && !EqualRect(&w->client, &w->rect)) w->frame = true;
  if (!IsRectEmpty(&r)) {
    // Update rectangles accumulate as a bounding box. For example, {0,0,10,10} plus {20,20,30,30}
    // becomes {0,0,30,30}.
    if (IsRectEmpty(&w->update)) {
      w->update = r;
    } else {
      UnionRect(&w->update, &w->update, &r);
    }
    w->erase = w->erase || erase;
  }
  // The queue is woken even when only the frame flag changed, so that request is still seen.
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
    // Returning 0 without a background brush makes BeginPaint report fErase as true.
    if (!w || !w->cls->background || !dc) return 0;
    brush = w->cls->background;
  }
  RECT box;
  // For a BeginPaint DC the clip box is the paint rectangle, so only the update area is filled.
  GetClipBox(dc, &box);
  FillRect(dc, &box, brush);
  return 1;
}


}  // namespace win::detail

using namespace win::detail;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd || hwnd == Desktop_Handle()) {
    // The screen as a whole repaints every top-level window, frames included.
    return RedrawWindow(nullptr, nullptr, nullptr,
                        RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
  }
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // The client area and the children are invalidated, but never the frame.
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

// The erase argument is ignored, and the rectangle is in client coordinates.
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
  Flush_Damage(*Current_Queue());
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
  if (!hwnd || hwnd == Desktop_Handle()) {
    // Each top-level window is redrawn separately, with its children always included.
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
    // Validation comes after invalidation, so a call that sets both flags ends up validated.
    if (flags & RDW_VALIDATE) {
      Validate(w, rect, children);
      if (flags & RDW_NOFRAME) w->frame = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
  }
  // Painting is synchronous, and the damage is flushed only for the calling thread's queue.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    Paint_Now(hwnd, children);
    Flush_Damage(*Current_Queue());
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  // The caret is hidden first; EndPaint restores it.
  Caret_Before_Paint(hwnd);
  bool frame;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    frame = w->frame;
    w->frame = false;
  }
  // The frame is painted before the client area and outside the lock, with 1 meaning the whole
  // frame.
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
    // This count tells Send_Paint that BeginPaint took charge of the update.
    ++w->begin_paint_count;
  }
  memset(paint, 0, sizeof *paint);
  // The DC is clipped to the paint rectangle, so drawing outside it has no effect.
  paint->hdc = Make_DC(hwnd, false, &rc, false);
  paint->rcPaint = rc;
  // fErase stays true when WM_ERASEBKGND returns 0, which means the background was not erased.
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) ReleaseDC(hwnd, paint->hdc);
  Caret_After_Paint(hwnd);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  return Make_DC(hwnd, false, nullptr, false);
}

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
  // Only DCX_WINDOW and DCX_LOCKWINDOWUPDATE are honoured; the region is ignored.
  return Make_DC(hwnd, flags & DCX_WINDOW, nullptr, flags & DCX_LOCKWINDOWUPDATE);
}

HDC GetWindowDC(HWND hwnd) {
  return Make_DC(hwnd, true, nullptr, false);
}

int ReleaseDC(HWND, HDC dc) {
  Lock lock(St().mutex);
  WindowDC record;
  bool known = With_Screen([&](Screen& screen) {
    auto it = screen.dcs.find(dc);
    if (it == screen.dcs.end()) return false;
    record = it->second;
    screen.dcs.erase(it);
    return true;
  });
  if (!known) return 0;
  // What the context could reach counts as drawn: the presenter hears of it after the round.
  Window* top = record.top ? Find(record.top) : nullptr;
  if (top && !IsRectEmpty(&record.clip)) {
    if (IsRectEmpty(&top->damage)) {
      top->damage = record.clip;
    } else {
      UnionRect(&top->damage, &top->damage, &record.clip);
    }
  }
  gdi::Delete_Surface_DC(dc);
  return 1;
}

BOOL LockWindowUpdate(HWND hwnd) {
  HWND old;
  {
    Lock lock(St().mutex);
    HWND locked = With_Screen([](Screen& screen) { return screen.locked; });
    if (hwnd) {
      // Only one window can be locked at a time; locking the same window again succeeds.
      if (locked && locked != hwnd) return FALSE;
      if (hwnd != Desktop_Handle() && !Find(hwnd)) return FALSE;
      gdi::Surface frozen;
      // Locking the desktop freezes a composed copy of the screen, built before With_Screen runs.
      // Desktop DCs then draw on that copy until the lock is released.
      bool freeze = hwnd == Desktop_Handle() && locked != hwnd;
      if (freeze) frozen = Compose_Screen();
      With_Screen([&](Screen& screen) {
        if (freeze) screen.locked_screen = std::move(frozen);
        screen.locked = hwnd;
      });
      return TRUE;
    }
    old = locked;
    With_Screen([](Screen& screen) {
      screen.locked = nullptr;
      screen.locked_screen = gdi::Surface();
    });
  }
  // What was drawn meanwhile was held back: the locked windows paint anew.
  if (old) RedrawWindow(old, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  Wake_All_Queues();
  return TRUE;
}

