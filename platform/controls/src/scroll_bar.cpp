// Scroll bar controls: arrows, page areas and a thumb that report to the parent through
// WM_HSCROLL / WM_VSCROLL. As on the platform, the bar does not move by itself: the parent
// answers each request with SBM_SETPOS (or SBM_SETSCROLLINFO).

#include <algorithm>

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/scroll_bar.h"

namespace controls {

namespace {

// Timer id used by SetTimer and KillTimer; WM_TIMER ignores any other id.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400;  // ms before a held arrow or page area repeats
// Interval in ms between repeats after the first one; each WM_TIMER tick re-arms the timer with
// it.
constexpr UINT kRepeat = 50;
// Smallest thumb length in pixels, unless the track itself is shorter; Hit also treats a track
// shorter than this as having no page areas or thumb.
constexpr int kMinThumb = 8;

// The order matters: the values index the kCodes tables in WM_LBUTTONDOWN and WM_TIMER, where
// kNone and kThumb map to 0.
enum class Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// Holds range, page and position. The position changes only through SBM_SETPOS,
// SBM_SETRANGE(REDRAW) and SBM_SETSCROLLINFO; mouse and key input only send requests to the
// parent. During a thumb drag, track_position_ is shown instead of position_.
class Scroll_Bar : public Control {
 public:
  Scroll_Bar(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool Vertical() const { return Style() & SBS_VERT; }
  // Positions along the bar: the length, the arrows' size, the thumb's start and length.
  struct Layout {
    int length, arrow, thumb_start, thumb_length;
  };
  Layout Measure(int position) const;
  // The highest position the top of a page can reach, never below min_. Example: range 0..100 with
  // page 10 gives 100 - 9 = 91; with page 0 it is max_ itself.
  int Max_Position() const { return std::max(min_, max_ - std::max(static_cast<int>(page_) - 1, 0)); }
  int Along(LPARAM lparam) const { return Vertical() ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam); }
  Part Hit(int along) const;
  void Request(WORD code, int position = 0);
  void Set_Position(int position, bool redraw);
  void Paint(HDC dc);
  // When false, Paint draws everything disabled and Hit reports no page areas or thumb.
  bool Scrollable() const { return max_ > min_ && IsWindowEnabled(Window()); }

  int min_ = 0, max_ = 100;
  UINT page_ = 0;
  int position_ = 0;
  // The part held by the left button since WM_LBUTTONDOWN, or kNone; pressed_inside_ says whether
  // the pointer is still over it, which drives the pressed look and the repeats.
  Part pressed_ = Part::kNone;
  bool pressed_inside_ = false;
  int track_position_ = 0;
  int grab_offset_ = 0;  // pixels from the thumb's start to where it was grabbed
  // ESB_DISABLE_* bits from SBM_ENABLE_ARROWS; read only by Paint.
  UINT arrows_disabled_ = ESB_ENABLE_BOTH;
};

// Arrows are squares of the bar's thickness, shrunk to half the length on a short bar. The thumb
// takes page/range of the track, or the thickness when there is no page, and its start maps
// position linearly over the room left. Example: vertical 16x200, range 0..100, page 10: arrow 16,
// track 168, thumb 168*10/101 = 16, room 152, span 91; position 45 starts at 16 + 152*45/91 = 91.
// The 64-bit products keep track*page and room*position from overflowing int.
Scroll_Bar::Layout Scroll_Bar::Measure(int position) const {
  RECT client;
  GetClientRect(Window(), &client);
  Layout l{};
  l.length = Vertical() ? client.bottom : client.right;
  const int thickness = Vertical() ? client.right : client.bottom;
  l.arrow = std::min(thickness, l.length / 2);
  const int track = l.length - 2 * l.arrow;
  const int range = max_ - min_ + 1;
  l.thumb_length = page_ ? static_cast<int>(static_cast<long long>(track) * page_ / std::max(range, 1)) : thickness;
  l.thumb_length = std::clamp(l.thumb_length, std::min(kMinThumb, track), std::max(track, 0));
  const int span = Max_Position() - min_;
  const int room = track - l.thumb_length;
  l.thumb_start = l.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(room) * (position - min_) / span) : 0);
  return l;
}

// Arrows are tested first, so they still answer on a too-short or unscrollable bar; the thumb is
// placed from position_, not from a drag's track_position_.
Part Scroll_Bar::Hit(int along) const {
  const Layout l = Measure(position_);
  if (along < l.arrow) return Part::kLineUp;
  if (along >= l.length - l.arrow) return Part::kLineDown;
  if (!Scrollable() || l.length - 2 * l.arrow < kMinThumb) return Part::kNone;
  if (along < l.thumb_start) return Part::kPageUp;
  if (along < l.thumb_start + l.thumb_length) return Part::kThumb;
  return Part::kPageDown;
}

// Sent synchronously, with the bar's own handle as lparam. MAKEWPARAM keeps only the low 16 bits
// of the position. Nothing is sent when there is no parent.
void Scroll_Bar::Request(WORD code, int position) {
  HWND parent = Parent();
  if (!parent) return;
  SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
              reinterpret_cast<LPARAM>(Window()));
}

// Clamps into [min_, Max_Position()]; e.g. range 0..100, page 10: 95 becomes 91.
void Scroll_Bar::Set_Position(int position, bool redraw) {
  position_ = std::clamp(position, min_, Max_Position());
  if (redraw) InvalidateRect(Window(), nullptr, TRUE);
}

void Scroll_Bar::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  // While dragging, the thumb is drawn at track_position_, so it follows the pointer before the
  // parent answers.
  const Layout l = Measure(pressed_ == Part::kThumb ? track_position_ : position_);
  const bool vertical = Vertical();
  const auto span = [&](int from, int to) {
    return vertical ? RECT{0, from, client.right, to} : RECT{from, 0, to, client.bottom};
  };
  const bool disabled = !Scrollable();
  classic::Arrow_Button(dc, span(0, l.arrow), vertical ? classic::Arrow::kUp : classic::Arrow::kLeft,
                        pressed_ == Part::kLineUp && pressed_inside_, disabled || (arrows_disabled_ & ESB_DISABLE_LTUP));
  classic::Arrow_Button(dc, span(l.length - l.arrow, l.length), vertical ? classic::Arrow::kDown : classic::Arrow::kRight,
                        pressed_ == Part::kLineDown && pressed_inside_,
                        disabled || (arrows_disabled_ & ESB_DISABLE_RTDN));
  // The track is filled with the brush Parent_Brush returns for WM_CTLCOLORSCROLLBAR; a disabled
  // bar or a zero-size track stops here, without a thumb.
  HBRUSH track = Parent_Brush(Window(), dc, WM_CTLCOLORSCROLLBAR);
  const RECT whole = span(l.arrow, l.length - l.arrow);
  FillRect(dc, &whole, track);
  if (disabled || whole.right <= whole.left || whole.bottom <= whole.top) return;
  // A held page area shows dark.
  if ((pressed_ == Part::kPageUp || pressed_ == Part::kPageDown) && pressed_inside_) {
    const RECT area = pressed_ == Part::kPageUp ? span(l.arrow, l.thumb_start)
                                                : span(l.thumb_start + l.thumb_length, l.length - l.arrow);
    FillRect(dc, &area, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  RECT thumb = span(l.thumb_start, l.thumb_start + l.thumb_length);
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
}

LRESULT Scroll_Bar::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Paint draws the arrows and fills the track itself, so erasing is reported done without
    // drawing.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Keeps the dialog from taking arrow keys, so WM_KEYDOWN sees them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Capture keeps moves and the release coming here off the bar. A thumb grab records where in
    // the thumb it was caught; other parts send their first request at once and start the timer
    // with the longer first delay.
    case WM_LBUTTONDOWN: {
      const int along = Along(lparam);
      pressed_ = Hit(along);
      if (pressed_ == Part::kNone) return 0;
      pressed_inside_ = true;
      SetCapture(hwnd);
      if (pressed_ == Part::kThumb) {
        track_position_ = position_;
        grab_offset_ = along - Measure(position_).thumb_start;
      } else {
        static constexpr WORD kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
        Request(kCodes[static_cast<int>(pressed_)]);
        SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (pressed_ == Part::kNone) return 0;
      if (pressed_ == Part::kThumb) {
        // The position whose thumb starts nearest the pointer less where it was grabbed.
        const Layout l = Measure(position_);
        const int room = l.length - 2 * l.arrow - l.thumb_length;
        const int offset = std::clamp(Along(lparam) - grab_offset_ - l.arrow, 0, std::max(room, 0));
        const int span = Max_Position() - min_;
        const int position = room > 0 ? min_ + (offset * span + room / 2) / room : min_;
        if (position != track_position_) {
          track_position_ = position;
          InvalidateRect(hwnd, nullptr, TRUE);
          Request(SB_THUMBTRACK, position);
        }
        return 0;
      }
      // Other parts only switch their pressed look as the pointer leaves or re-enters; Hit uses
      // the live thumb, so a page area shrinks as the parent scrolls.
      const bool inside = Hit(Along(lparam)) == pressed_;
      if (inside != pressed_inside_) {
        pressed_inside_ = inside;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    // pressed_ is cleared first: ReleaseCapture itself brings WM_CAPTURECHANGED, which then
    // returns at once. On WM_CAPTURECHANGED, capture is already gone, so it is not released.
    // SB_ENDSCROLL follows only if Alive() still holds after the earlier request.
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      if (pressed_ == Part::kNone) return 0;
      const Part was = pressed_;
      pressed_ = Part::kNone;
      KillTimer(hwnd, kRepeatTimer);
      if (message == WM_LBUTTONUP) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      if (was == Part::kThumb) Request(SB_THUMBPOSITION, track_position_);
      if (Alive()) Request(SB_ENDSCROLL);
      return 0;
    }
    // Timer messages carry no pointer, so the cursor is read. The timer keeps ticking while the
    // pointer is off the part, and requests resume when it returns.
    case WM_TIMER:
      if (wparam != kRepeatTimer) return 0;
      SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
      if (pressed_inside_ && pressed_ != Part::kThumb && pressed_ != Part::kNone) {
        // A page area repeats only while the thumb has not reached the pointer.
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(hwnd, &cursor);
        if (Hit(Vertical() ? cursor.y : cursor.x) == pressed_) {
          static constexpr WORD kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
          Request(kCodes[static_cast<int>(pressed_)]);
        }
      }
      return 0;
    // Both axes' arrow keys map to line steps, whatever the orientation; each key sends one
    // request and then SB_ENDSCROLL. Other keys return 0.
    case WM_KEYDOWN: {
      WORD code;
      switch (wparam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      Request(code);
      if (Alive()) Request(SB_ENDSCROLL);
      return 0;
    }
    // Returns the previous position; a nonzero lparam redraws.
    case SBM_SETPOS: {
      const int previous = position_;
      Set_Position(static_cast<int>(wparam), lparam != 0);
      return previous;
    }
    case SBM_GETPOS: return position_;
    // A max below min is raised to min, and the position is clamped again; the previous position
    // is returned.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int previous = position_;
      min_ = static_cast<int>(wparam);
      max_ = std::max(min_, static_cast<int>(lparam));
      Set_Position(position_, message == SBM_SETRANGEREDRAW);
      return previous;
    }
    // Writes through the int pointers in wparam and lparam, skipping null ones.
    case SBM_GETRANGE:
      if (wparam) *reinterpret_cast<int*>(wparam) = min_;
      if (lparam) *reinterpret_cast<int*>(lparam) = max_;
      return 0;
    case SBM_ENABLE_ARROWS:
      // Only the disable bits are kept; ESB_ENABLE_BOTH clears both.
      arrows_disabled_ = static_cast<UINT>(wparam) & ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    // Fields apply by mask; the page is capped at the range size (range 0..99, page 500 gives
    // 100). The position is clamped again even without SIF_POS, since range and page move
    // Max_Position. wparam is the redraw flag, and the new position is returned.
    case SBM_SETSCROLLINFO: {
      const auto* info = reinterpret_cast<const SCROLLINFO*>(lparam);
      if (!info) return position_;
      if (info->fMask & SIF_RANGE) {
        min_ = info->nMin;
        max_ = std::max(info->nMin, info->nMax);
      }
      if (info->fMask & SIF_PAGE) page_ = std::min(info->nPage, static_cast<UINT>(max_ - min_ + 1));
      Set_Position((info->fMask & SIF_POS) ? info->nPos : position_, wparam != 0);
      return position_;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lparam);
      if (!info) return FALSE;
      if (info->fMask & SIF_RANGE) {
        info->nMin = min_;
        info->nMax = max_;
      }
      if (info->fMask & SIF_PAGE) info->nPage = page_;
      if (info->fMask & SIF_POS) info->nPos = position_;
      // During a thumb drag this reports the drag position, otherwise the current one.
      if (info->fMask & SIF_TRACKPOS) info->nTrackPos = pressed_ == Part::kThumb ? track_position_ : position_;
      return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK Scroll_Bar_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Scroll_Bar>(hwnd, message, wparam, lparam);
}

}  // namespace controls
