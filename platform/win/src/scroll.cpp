// Standard scroll bars: their data, layout, drawing and the user's gestures on them, and
// ScrollWindowEx.

#include "win/scroll.h"

#include <algorithm>

#include "gdi/wingdi.h"
#include "internal.h"

namespace win::detail {
namespace {

constexpr UINT_PTR kRepeatTimer = 0xFFF0;  // a window's own timers use small numbers
// A held arrow or track part steps once on the press, again after 400 ms, then every 50 ms.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;
// The smallest thumb length, in pixels, when the thumb is sized to the page.
constexpr int kMinThumb = 8;

enum class Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// Where a bar's parts lie along it, in pixels from its start.
struct Layout {
  RECT rect{};  // the bar in window coordinates, empty when the window has none
  bool vertical = true;
  // length is the bar's extent along its axis; arrow is the size of each end button.
  int length = 0;
  int arrow = 0;
  int thumb_start = 0;
  int thumb_end = 0;  // == thumb_start: no thumb (nothing to scroll, or no room)
};

// The highest position that still shows a full page, never below min: min 0, max 99, page 10 give
// 90; a page of 0 or 1 gives max.
int Max_Pos(const ScrollBar& s) {
  return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0));
}

int Clamp_Pos(const ScrollBar& s, int pos) {
  return std::clamp(pos, s.min, Max_Pos(s));
}

// State lock held.
Layout Lay_Out(const Window* w, int bar, int pos) {
  Layout l;
  l.vertical = bar == SB_VERT;
  if (!(w->style & (l.vertical ? WS_VSCROLL : WS_HSCROLL))) return l;
  RECT c = w->client;
  OffsetRect(&c, -w->rect.left, -w->rect.top);
  l.rect = l.vertical ? RECT{c.right, c.top, c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom}
                      : RECT{c.left, c.bottom, c.right, c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  l.length = l.vertical ? Height(l.rect) : Width(l.rect);
  l.arrow = std::min(GetSystemMetrics(l.vertical ? SM_CYVSCROLL : SM_CXHSCROLL), l.length / 2);
  const ScrollBar& s = w->scroll_bars[bar];
  int track = l.length - 2 * l.arrow;
  int range = s.max - s.min + 1;
  int thumb = s.page ? std::max(kMinThumb, static_cast<int>(static_cast<int64_t>(track) * s.page / std::max(range, 1)))
                     : GetSystemMetrics(l.vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  int max_pos = Max_Pos(s);
  l.thumb_start = l.thumb_end = l.arrow;
  // There is no thumb when nothing can scroll or the thumb would fill the track; then the whole
  // track is one plain area.
  if (max_pos <= s.min || thumb >= track) return l;
  l.thumb_start = l.arrow + static_cast<int>(static_cast<int64_t>(pos - s.min) * (track - thumb) / (max_pos - s.min));
  l.thumb_end = l.thumb_start + thumb;
  return l;
}

// The distance of a screen point along a bar from its start.
int Along(const Window* w, const Layout& l, POINT screen) {
  // Adding the window's screen rect to the bar's window-relative offset turns a screen point into
  // a distance along the bar.
  RECT r = Window_Rect_Screen(w);
  return l.vertical ? screen.y - r.top - l.rect.top : screen.x - r.left - l.rect.left;
}

Part Part_At(const Layout& l, int along) {
  // Arrows are tested first. With no thumb, the track answers kNone, so it takes no presses.
  if (along < 0 || along >= l.length) return Part::kNone;
  if (along < l.arrow) return Part::kLineUp;
  if (along >= l.length - l.arrow) return Part::kLineDown;
  if (l.thumb_end > l.thumb_start) {
    if (along < l.thumb_start) return Part::kPageUp;
    if (along < l.thumb_end) return Part::kThumb;
    return Part::kPageDown;
  }
  return Part::kNone;
}

// The position a thumb dragged to `thumb_start` pixels stands for.
int Pos_At(const Window* w, int bar, const Layout& l, int thumb_start) {
  const ScrollBar& s = w->scroll_bars[bar];
  int room = l.length - 2 * l.arrow - (l.thumb_end - l.thumb_start);
  // With no free track left, the position stays as it is.
  if (room <= 0) return s.pos;
  int64_t offset = std::clamp(thumb_start - l.arrow, 0, room);
  return Clamp_Pos(s, s.min + static_cast<int>((offset * (Max_Pos(s) - s.min) + room / 2) / room));
}

// Only arrow and track parts reach this in practice; the thumb and kNone fall to SB_ENDSCROLL.
int Step_Code(Part part) {
  switch (part) {
    case Part::kLineUp:
      return SB_LINEUP;
    case Part::kLineDown:
      return SB_LINEDOWN;
    case Part::kPageUp:
      return SB_PAGEUP;
    case Part::kPageDown:
      return SB_PAGEDOWN;
    default:
      return SB_ENDSCROLL;
  }
}

// A press on a scroll bar until its release; one per thread at a time.
struct Gesture {
  HWND hwnd = nullptr;
  int bar = SB_VERT;
  Part part = Part::kNone;
  bool over = true;  // the mouse is over the pressed part (steps repeat only then)
  int grab = 0;      // where on the thumb it was taken, from the thumb's start
  // The position the dragged thumb stands for. The gesture never writes it into the scroll bar's
  // pos; only the messages carry it.
  int track_pos = 0;
};
// The gesture is per thread, so Draw_Scroll_Bars and GetScrollInfo see a drag only on the thread
// running it.
thread_local Gesture t_gesture;

void Send_Scroll(HWND hwnd, int bar, int code, int pos) {
  // The position travels in the high word of wParam, so it is cut to 16 bits.
  SendMessage(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
              0);
}

void End_Gesture() {
  // The gesture is cleared before any message is sent, so handlers that read scroll info or redraw
  // see no drag: the track position equals pos and no arrow is pressed. A thumb drag ends with
  // SB_THUMBPOSITION at the last tracked position, and every gesture then ends with SB_ENDSCROLL.
  Gesture g = t_gesture;
  t_gesture = Gesture{};
  KillTimer(g.hwnd, kRepeatTimer);
  if (GetCapture() == g.hwnd) ReleaseCapture();
  if (g.part == Part::kThumb) Send_Scroll(g.hwnd, g.bar, SB_THUMBPOSITION, g.track_pos);
  Send_Scroll(g.hwnd, g.bar, SB_ENDSCROLL, 0);
  Invalidate_Frame(g.hwnd);
}

void Draw_Arrow(HDC dc, RECT box, bool vertical, bool toward_start, bool pressed, bool enabled) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = box;
  DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_3DSHADOW);
  // A pressed arrow shifts its glyph one pixel down and to the right.
  int cx = (box.left + box.right) / 2 + (pressed ? 1 : 0), cy = (box.top + box.bottom) / 2 + (pressed ? 1 : 0);
  // A triangle of 4 rows, its point toward the arrow's end.
  for (int i = 0; i < 4; ++i) {
    // Rows are 1, 3, 5 and 7 pixels wide. Pointing toward the start, the 1-pixel row sits 2 before
    // the centre and the 7-pixel row 1 after it; toward the end, the order is reversed.
    int half = i, step = toward_start ? i - 2 : 1 - i;
    RECT row = vertical ? RECT{cx - half, cy + step, cx + half + 1, cy + step + 1}
                        : RECT{cx + step, cy - half, cx + step + 1, cy + half + 1};
    FillRect(dc, &row, ink);
  }
}

}  // namespace

// State is read under the lock, then each bar is drawn without it. During a thumb drag the thumb
// is drawn at the tracked position. An arrow looks pressed only while the mouse stays over it, and
// arrows are greyed when there is nothing to scroll.
void Draw_Scroll_Bars(HWND hwnd, HDC dc) {
  for (int bar : {SB_HORZ, SB_VERT}) {
    Layout l;
    bool pressed_start = false, pressed_end = false, enabled;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      // A window that no longer exists draws nothing, not even the corner.
      if (!w) return;
      bool tracking = t_gesture.hwnd == hwnd && t_gesture.bar == bar;
      int pos = tracking && t_gesture.part == Part::kThumb ? t_gesture.track_pos : w->scroll_bars[bar].pos;
      l = Lay_Out(w, bar, pos);
      pressed_start = tracking && t_gesture.over && t_gesture.part == Part::kLineUp;
      pressed_end = tracking && t_gesture.over && t_gesture.part == Part::kLineDown;
      enabled = Max_Pos(w->scroll_bars[bar]) > w->scroll_bars[bar].min;
    }
    if (IsRectEmpty(&l.rect)) continue;
    auto span = [&](int from, int to) {
      return l.vertical ? RECT{l.rect.left, l.rect.top + from, l.rect.right, l.rect.top + to}
                        : RECT{l.rect.left + from, l.rect.top, l.rect.left + to, l.rect.bottom};
    };
    Draw_Arrow(dc, span(0, l.arrow), l.vertical, true, pressed_start, enabled);
    Draw_Arrow(dc, span(l.length - l.arrow, l.length), l.vertical, false, pressed_end, enabled);
    RECT track = span(l.arrow, l.length - l.arrow);
    FillRect(dc, &track, GetSysColorBrush(COLOR_SCROLLBAR));
    if (l.thumb_end > l.thumb_start) {
      RECT thumb = span(l.thumb_start, l.thumb_end);
      FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
      DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
  }
  // The corner between two bars.
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (w && (w->style & WS_VSCROLL) && (w->style & WS_HSCROLL)) {
    // Only the bar rectangles are needed here, so the position passed is arbitrary.
    Layout v = Lay_Out(w, SB_VERT, 0), h = Lay_Out(w, SB_HORZ, 0);
    RECT corner{v.rect.left, h.rect.top, v.rect.right, h.rect.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
  }
}

// A press first ends any gesture still running on this thread. Disabled bars, and presses outside
// every part, start nothing. A thumb press reports SB_THUMBTRACK at once; an arrow or track press
// steps at once and arms the repeat timer.
void Start_Scroll_Gesture(HWND hwnd, int hit, POINT screen) {
  if (t_gesture.hwnd) End_Gesture();
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  Gesture g{hwnd, bar};
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    const ScrollBar& s = w->scroll_bars[bar];
    if (Max_Pos(s) <= s.min) return;  // nothing to scroll: the bar is disabled
    Layout l = Lay_Out(w, bar, s.pos);
    int along = Along(w, l, screen);
    g.part = Part_At(l, along);
    // Keeping this offset makes a drag move the thumb by the mouse's movement, instead of jumping
    // the thumb's start to the pointer.
    g.grab = along - l.thumb_start;
    g.track_pos = s.pos;
  }
  if (g.part == Part::kNone) return;
  t_gesture = g;
  SetCapture(hwnd);
  if (g.part == Part::kThumb) {
    Send_Scroll(hwnd, bar, SB_THUMBTRACK, g.track_pos);
  } else {
    Send_Scroll(hwnd, bar, Step_Code(g.part), 0);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
  }
  Invalidate_Frame(hwnd);
}

bool Scroll_Gesture_Message(const MSG& msg) {
  Gesture& g = t_gesture;
  // Returns true when the message belonged to the gesture and was consumed; messages for other
  // windows, or of other kinds, pass through.
  if (!g.hwnd || msg.hwnd != g.hwnd) return false;
  bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST;
  bool repeat = msg.message == WM_TIMER && msg.wParam == kRepeatTimer;
  if (!mouse && !repeat) return false;
  // A lost capture or the button's release ends the gesture.
  if (GetCapture() != g.hwnd || msg.message == WM_LBUTTONUP) {
    End_Gesture();
    return true;
  }
  if (repeat) {
    // After the first 400 ms wait, the timer is re-armed at the 50 ms repeat rate.
    KillTimer(g.hwnd, kRepeatTimer);
    SetTimer(g.hwnd, kRepeatTimer, kRepeatMs, nullptr);
    // Steps pause while the mouse is off the pressed part and resume when it returns.
    if (g.over && g.part != Part::kThumb) Send_Scroll(g.hwnd, g.bar, Step_Code(g.part), 0);
    return true;
  }
  if (msg.message != WM_MOUSEMOVE) return true;
  // Captured: the point is in client coordinates.
  POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  ClientToScreen(g.hwnd, &screen);
  int new_pos;
  bool over;
  {
    Lock lock(St().mutex);
    Window* w = Find(g.hwnd);
    if (!w) return true;
    // The thumb is laid out where it is drawn, at the tracked position, so the grab offset still
    // lines up.
    Layout l = Lay_Out(w, g.bar, g.part == Part::kThumb ? g.track_pos : w->scroll_bars[g.bar].pos);
    int along = Along(w, l, screen);
    // The thumb's new start is the pointer's distance less the grab offset; other parts keep
    // track_pos unchanged.
    new_pos = g.part == Part::kThumb ? Pos_At(w, g.bar, l, along - g.grab) : g.track_pos;
    // The thumb counts as "over" wherever the mouse goes.
    over = g.part == Part::kThumb || Part_At(l, along) == g.part;
  }
  if (over != g.over) {
    g.over = over;
    Invalidate_Frame(g.hwnd);
  }
  if (new_pos != g.track_pos) {
    g.track_pos = new_pos;
    Send_Scroll(g.hwnd, g.bar, SB_THUMBTRACK, new_pos);
    Invalidate_Frame(g.hwnd);
  }
  return true;
}

}  // namespace win::detail

using namespace win::detail;

namespace {

bool Valid_Bar(int bar) {
  return bar == SB_HORZ || bar == SB_VERT;
}

void Redraw_Bars(HWND hwnd, BOOL redraw) {
  if (redraw) Invalidate_Frame(hwnd);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  // A range makes max at least min, and the page is capped at the range size. pos is clamped on
  // every call, so a new range or page also pulls an old pos back in. Example: min 0, max 99 and
  // page 200 store page 100 and clamp pos to 0. Returns the stored position, or 0 on bad input.
  if (!info || !Valid_Bar(bar)) return 0;
  int pos;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    ScrollBar& s = w->scroll_bars[bar];
    if (info->fMask & SIF_RANGE) s.min = info->nMin, s.max = std::max(info->nMin, info->nMax);
    if (info->fMask & SIF_PAGE) s.page = std::min<UINT>(info->nPage, static_cast<UINT>(s.max - s.min + 1));
    if (info->fMask & SIF_POS) s.pos = info->nPos;
    s.pos = Clamp_Pos(s, s.pos);
    pos = s.pos;
  }
  Redraw_Bars(hwnd, redraw);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  if (!info || !Valid_Bar(bar)) return FALSE;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  const ScrollBar& s = w->scroll_bars[bar];
  if (info->fMask & SIF_RANGE) info->nMin = s.min, info->nMax = s.max;
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) {
    // During this thread's thumb drag on this bar, this is the tracked position; otherwise it is
    // pos.
    bool tracking = t_gesture.hwnd == hwnd && t_gesture.bar == bar && t_gesture.part == Part::kThumb;
    info->nTrackPos = tracking ? t_gesture.track_pos : s.pos;
  }
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  // Returns the position from before the change, or 0 when the window or bar is invalid.
  int old = GetScrollPos(hwnd, bar);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
  // The comma makes a valid bar and window give TRUE, whatever position SetScrollInfo returns.
  return Valid_Bar(bar) && IsWindow(hwnd) && (SetScrollInfo(hwnd, bar, &info, redraw), true);
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!min || !max || !GetScrollInfo(hwnd, bar, &info)) return FALSE;
  *min = info.nMin;
  *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  // SB_BOTH sets or clears both style bits; any other bar value fails.
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : 0;
  if (!bits || !IsWindow(hwnd)) return FALSE;
  auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  DWORD wanted = show ? (style | bits) : (style & ~bits);
  if (wanted != style) {
    SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    // SWP_FRAMECHANGED asks for the frame to be recomputed with the new style; these style bits
    // decide whether Lay_Out places a bar at all.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

// Moves the client area's pixels by dx, dy with one BitBlt and reports the part left to repaint;
// the region argument is ignored. area is the scroll rect within the client, and limit is the part
// that may change. Example: client 0,0,100,100 with dy 10 copies 0,0,100,90 to 0,10,100,100 and
// leaves 0,0,100,10 uncovered.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN, RECT* update_rect,
                   UINT flags) {
  RECT client;
  if (!GetClientRect(hwnd, &client)) return 0;
  RECT area = scroll ? *scroll : client;
  IntersectRect(&area, &area, &client);
  RECT limit = area;
  if (clip) IntersectRect(&limit, &limit, clip);
  // The pixels move within the area: what lands outside the limit is cut, what the move
  // uncovers is to be painted.
  RECT from = limit;
  OffsetRect(&from, -dx, -dy);
  IntersectRect(&from, &from, &area);
  RECT to = from;
  OffsetRect(&to, dx, dy);
  HDC dc = GetDC(hwnd);
  if (dc && !IsRectEmpty(&to)) {
    BitBlt(dc, to.left, to.top, Width(to), Height(to), dc, from.left, from.top, SRCCOPY);
  }
  if (dc) ReleaseDC(hwnd, dc);
  // The uncovered part: the limit less where pixels landed (a rectangle when the move is along
  // one axis; its bounding box otherwise).
  RECT uncovered = limit;
  // When nothing lands inside the limit, the whole limit stays uncovered.
  if (!IsRectEmpty(&to)) {
    if (dx == 0 && dy > 0) uncovered.bottom = to.top;
    if (dx == 0 && dy < 0) uncovered.top = to.bottom;
    if (dy == 0 && dx > 0) uncovered.right = to.left;
    if (dy == 0 && dx < 0) uncovered.left = to.right;
    if (dx == 0 && dy == 0) SetRectEmpty(&uncovered);
  }
  if (IsRectEmpty(&uncovered)) SetRectEmpty(&uncovered);
  if (update_rect) *update_rect = uncovered;
  if (flags & SW_SCROLLCHILDREN) {
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT r;
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
      RECT overlap;
      // Without a scroll rect every child moves; with one, only children that overlap the area
      // move.
      if (!scroll || IntersectRect(&overlap, &r, &area)) {
        // Their pixels moved with the parent's: nothing to repaint for the move itself.
        SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      }
    }
  }
  if ((flags & SW_INVALIDATE) && !IsRectEmpty(&uncovered)) InvalidateRect(hwnd, &uncovered, (flags & SW_ERASE) != 0);
  // NULLREGION when nothing needs painting, else SIMPLEREGION; 0 comes only when the client rect
  // can't be read.
  return IsRectEmpty(&uncovered) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move only when the whole client area scrolls.
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE |
                                                                          (scroll ? 0 : SW_SCROLLCHILDREN)) != 0;
}
