// Positions: window and client rectangles, coordinates, moving and sizing (SetWindowPos),
// showing, minimising and maximising, enabling and placement.

#include <algorithm>

#include "internal.h"

namespace win::detail {

// Only top-level windows keep a drawing surface: a child's is dropped, and a top-level one is
// created or brought to its current size by Ensure_Surface. SetWindowPos calls this only for
// top-level windows, after the new rectangle is stored.
void Resize_Surface(Window* w) {
  // Only the owner thread touches the surface; on another thread it is resized lazily, when the
  // owner next draws.
  if (Root(w)->queue != Current_Queue()) return;
  if (w->parent) {
    w->surface.reset();
    return;
  }
  Ensure_Surface(w);
}

// Recomputes the client rectangle by asking the window through WM_NCCALCSIZE, starting from the
// whole window rectangle. The lock is released around the send because the handler runs window
// code that may call back into this module.
void Apply_Client(HWND hwnd) {
  RECT r;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    r = w->rect;
  }
  // The handler shrinks r in place to the client area. The window may be destroyed meanwhile, so
  // it is looked up again afterwards.
  SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  Lock lock(St().mutex);
  if (Window* w = Find(hwnd)) {
    // A handler that returns an inverted rectangle is clamped to zero size: for example left 50
    // and right 40 gives right 50, a width of 0.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    w->client = r;
  }
}

LPARAM Client_Size_Param(Window* w) {
  // Packs the client width into the low word and the height into the high word, each cut to 16
  // bits.
  return MAKELPARAM(static_cast<WORD>(Width(w->client)), static_cast<WORD>(Height(w->client)));
}

LPARAM Client_Origin_Param(Window* w) {
  // Negative coordinates survive as 16-bit two's complement, so -5 is stored as 0xFFFB in its
  // word.
  return MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top));
}


}  // namespace win::detail

using namespace win::detail;
using win::Presenter;

namespace {

// Where a top-level window goes when maximised: the screen, or what its WM_GETMINMAXINFO says.
RECT Maximized_Rect(HWND hwnd) {
  RECT screen;
  Screen_Rect(&screen);
  // ptMaxPosition starts at zero, so a window whose handler leaves it alone is maximised at the
  // screen's top-left corner. For example, a 1920x1080 screen gives {0, 0, 1920, 1080}. The track
  // sizes are offered to the handler but do not enter the result.
  MINMAXINFO info{};
  info.ptMaxSize = POINT{Width(screen), Height(screen)};
  info.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  info.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
              info.ptMaxPosition.y + info.ptMaxSize.y};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  Lock lock(St().mutex);
  // The desktop handle has no Window entry; its rectangle is the screen.
  if (hwnd == Desktop_Handle()) return Screen_Rect(rect);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  *rect = Window_Rect_Screen(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) return Screen_Rect(rect);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  // A client rectangle always starts at 0,0; only its size comes from the stored client area.
  return SetRect(rect, 0, 0, Width(w->client), Height(w->client));
}

namespace {

// The caller must hold the state lock. A null handle or the desktop yields origin 0,0, so points
// pass through unchanged.
bool Client_Origin(HWND hwnd, POINT* origin) {
  if (!hwnd || hwnd == Desktop_Handle()) {
    *origin = POINT{0, 0};
    return true;
  }
  Window* w = Find(hwnd);
  if (!w) return false;
  RECT r = Client_Rect_Screen(w);
  *origin = POINT{r.left, r.top};
  return true;
}

}  // namespace

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Lock lock(St().mutex);
  POINT o;
  if (!point || !Client_Origin(hwnd, &o)) return FALSE;
  // For example, a client origin at (100,50) turns client point (10,10) into screen point
  // (110,60).
  point->x += o.x, point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Lock lock(St().mutex);
  POINT o;
  if (!point || !Client_Origin(hwnd, &o)) return FALSE;
  point->x -= o.x, point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  Lock lock(St().mutex);
  POINT a, b;
  if (!Client_Origin(from, &a) || !Client_Origin(to, &b)) return 0;
  // For example, with a from-origin of (100,50) and a to-origin of (30,20), dx is 70 and dy is 30,
  // so (5,5) maps to (75,35).
  int dx = a.x - b.x, dy = a.y - b.y;
  // A null array or a count of 0 still returns the offset.
  for (UINT i = 0; points && i < count; ++i) points[i].x += dx, points[i].y += dy;
  // The offset is packed as dx in the low word and dy in the high word. A result of 0 also occurs
  // when both origins coincide.
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// Works in three locked phases with messages sent between them and no lock held, since handlers
// may call back. First it resolves the request, then lets WM_WINDOWPOSCHANGING amend it. It stores
// the rectangle, z-order and visibility, recomputes the client area, and finally invalidates and
// reports the change. The window is looked up again in each phase because a handler may destroy
// it.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // The no-move and no-size flags are replaced by the current values, so the
    // WM_WINDOWPOSCHANGING handler sees real coordinates.
    if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = Width(w->rect), pos.cy = Height(w->rect);
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have changed the flags as well as the position, so every later step uses its
  // copy.
  flags = pos.flags;
  RECT old_client;
  bool moved, sized, shown = false, hidden = false, activate = false;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // A negative size is treated as zero. For example, x 10, y 20, cx -5, cy 30 becomes {10, 20,
    // 10, 50}.
    RECT target{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    moved = target.left != w->rect.left || target.top != w->rect.top;
    sized = Width(target) != Width(w->rect) || Height(target) != Height(w->rect);
    bool visible = w->style & WS_VISIBLE;
    if ((flags & SWP_SHOWWINDOW) && !visible) shown = true;
    if ((flags & SWP_HIDEWINDOW) && visible) hidden = true;
    bool redraw = !(flags & SWP_NOREDRAW);
    // The old area is invalidated before the rectangle changes, so whatever the window leaves
    // uncovered is repainted.
    if (redraw && visible && (moved || sized || hidden || !(flags & SWP_NOZORDER))) Invalidate_Parent_Area(w);
    w->rect = target;
    // Inserting a window after itself leaves the z-order untouched.
    if (!(flags & SWP_NOZORDER) && pos.hwndInsertAfter != hwnd) {
      // The topmost style applies only to top-level windows; children are relinked without it.
      if (!w->parent && pos.hwndInsertAfter == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
      if (!w->parent && pos.hwndInsertAfter == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
      Link(w, pos.hwndInsertAfter);
    }
    if (shown) w->style |= WS_VISIBLE;
    if (hidden) w->style &= ~WS_VISIBLE;
    // The old client area is kept so the third phase can tell whether the client area itself moved
    // or changed size.
    old_client = w->client;
  }
  // A pure z-order or visibility change keeps the client area, so WM_NCCALCSIZE is not sent for
  // it.
  if (moved || sized || (flags & SWP_FRAMECHANGED)) Apply_Client(hwnd);
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    // The move has already been applied, so a window destroyed by a handler still counts as
    // success.
    if (!w) return TRUE;
    bool client_moved = w->client.left != old_client.left || w->client.top != old_client.top ||
                        moved;  // the client moves with the window
    bool client_sized = Width(w->client) != Width(old_client) || Height(w->client) != Height(old_client);
    if (!w->parent) Resize_Surface(w);
    bool redraw = !(flags & SWP_NOREDRAW);
    bool repaint_all = shown || sized || client_sized || (flags & SWP_FRAMECHANGED) || (w->parent && moved) ||
                       (!(flags & SWP_NOZORDER) && w->parent);
    if (redraw && (w->style & WS_VISIBLE) && repaint_all) {
      // A child repaints through its parent's area so that siblings it now overlaps or uncovers
      // repaint in z-order too.
      if (w->parent) {
        Invalidate_Parent_Area(w);
      } else {
        Invalidate(w, nullptr, true, true, true);
      }
    }
    pos.flags = flags;
    // WM_WINDOWPOSCHANGED reports what actually changed. Its no-move flag reflects the client
    // area, and its position is the final stored rectangle.
    if (!client_moved) pos.flags |= SWP_NOMOVE;
    if (!client_sized && !sized) pos.flags |= SWP_NOSIZE;
    pos.x = w->rect.left, pos.y = w->rect.top, pos.cx = Width(w->rect), pos.cy = Height(w->rect);
    activate = !(flags & SWP_NOACTIVATE) && !w->parent && !w->message_only && (w->style & WS_VISIBLE);
  }
  // The presenter hears about top-level changes only; Tell_If_Top_Level decides which windows
  // qualify.
  if (moved || sized) {
    RECT rect{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    Tell_If_Top_Level(hwnd, [hwnd, rect](Presenter& p) { p.Window_Moved(hwnd, rect); });
  }
  if (shown || hidden) Tell_If_Top_Level(hwnd, [hwnd, shown](Presenter& p) { p.Window_Shown(hwnd, shown); });
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Without SWP_NOACTIVATE a shown top-level window becomes the active one.
  if (activate && IsWindow(hwnd)) Set_Active(hwnd, false);
  return TRUE;
}

// Never changes z-order or activation. A repaint value of FALSE maps to SWP_NOREDRAW.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  // Without SWP_NOACTIVATE, a visible top-level window brought to the top also becomes active.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command) {
  // Handles belonging to another process go to the foreign-window bridge, or fail when none is
  // set.
  if (!win::Is_Local_Handle(hwnd)) {
    Lock lock(St().mutex);
    return St().foreign ? St().foreign->Show_Window(hwnd, command) : FALSE;
  }
  bool was_visible, child;
  DWORD state;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    // The state is read once under the lock, because the messages sent below may change the
    // window.
    was_visible = w->style & WS_VISIBLE;
    child = w->parent != nullptr;
    state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  }
  bool show = command != SW_HIDE;
  // Only a top-level window being shown is activated, and only by commands that do not ask to stay
  // inactive.
  bool activate = !child && show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  // Minimised and maximised states change the size; the normal rectangle is kept for restoring.
  DWORD new_state = state;
  // Commands not listed here, such as SW_SHOW, keep the current minimised or maximised state.
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    new_state = WS_MINIMIZE;
  } else if (command == SW_SHOWMAXIMIZED) {
    new_state = WS_MAXIMIZE;
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
    new_state = 0;
  }
  // WM_SHOWWINDOW is sent only when visibility actually flips.
  if (show != was_visible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  RECT maximized{};
  // The maximised rectangle is fetched before the lock is taken, because it sends WM_GETMINMAXINFO
  // to the window.
  if (new_state == WS_MAXIMIZE && state != WS_MAXIMIZE && !child) maximized = Maximized_Rect(hwnd);
  if (new_state != state) {
    RECT target;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return was_visible;
      // The normal rectangle is saved only when leaving the normal state. Minimising a maximised
      // window therefore keeps the rectangle from before the maximise, and a later restore returns
      // to it.
      if (!state) w->normal_rect = w->rect;
      w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | new_state;
      if (new_state == WS_MAXIMIZE) {
        if (w->parent) {
          Window* p = Find(w->parent);
          // A maximised child fills its parent's client area.
          target = RECT{0, 0, Width(p->client), Height(p->client)};
        } else {
          target = maximized;
        }
      } else if (new_state == WS_MINIMIZE) {
        // A minimised window collapses to zero size at its normal top-left corner.
        target = RECT{w->normal_rect.left, w->normal_rect.top, w->normal_rect.left, w->normal_rect.top};
      } else {
        target = w->normal_rect;
      }
    }
    SetWindowPos(hwnd, nullptr, target.left, target.top, Width(target), Height(target),
                 SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  } else if (show != was_visible) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  if (activate && IsWindow(hwnd)) Set_Active(hwnd, false);
  if (!show && was_visible && !child) {
    HWND active, owner = nullptr;
    {
      Lock lock(St().mutex);
      active = With_Input([](Input& in) { return in.active; });
      if (Window* w = Find(hwnd)) owner = w->owner;
    }
    // Hiding the active top-level window hands activation to its owner when that owner is visible,
    // otherwise to no window.
    if (active == hwnd) Set_Active(owner && IsWindowVisible(owner) ? owner : nullptr, false);
  }
  // Returns whether the window was visible before the call, not whether the call succeeded.
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) return TRUE;
  Window* w = Find(hwnd);
  // A window counts as visible only if it and, per Is_Visible_Chain, its ancestors are visible.
  return w && Is_Visible_Chain(w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    was_disabled = w->style & WS_DISABLED;
    // Asking for the state the window already has returns early without sending WM_ENABLE.
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  // A disabled window must not keep the keyboard focus or the mouse capture, so both are dropped.
  if (!enable) {
    HWND focus = GetFocus();
    if (focus == hwnd) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  // Returns the previous disabled state: nonzero means the window was disabled before.
  return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL IsIconic(HWND hwnd) {
  return (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0;
}
BOOL IsZoomed(HWND hwnd) {
  return (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_MAXIMIZE) != 0;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
  if (!placement) return FALSE;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  placement->flags = 0;
  placement->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                       : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                  : SW_SHOWNORMAL;
  // -1 marks the minimised and maximised positions as unset; they are not tracked.
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // While minimised or maximised, rect holds the current size and normal_rect holds the size to
  // restore to.
  placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal_rect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement || !IsWindow(hwnd)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  // The window is restored first, so the rectangle set next becomes the normal one. A following
  // minimise or maximise then saves it as normal_rect.
  ShowWindow(hwnd, SW_RESTORE);
  SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  if (placement->showCmd != SW_SHOWNORMAL && placement->showCmd != SW_RESTORE) {
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  }
  return TRUE;
}

