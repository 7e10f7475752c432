// Up-down controls: two arrow buttons stepping a position, shown in a buddy window as a number.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "classes.h"
#include "classic.h"
#include "control.h"
#include "controls/up_down.h"

namespace controls {

namespace {

// Holding an arrow steps once at once, again after 400 ms, then every 100 ms.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 100;
// The buddy's own procedure and its up-down, kept on the buddy while the up-down takes its
// arrow keys (UDS_ARROWKEYS).
constexpr const char* kBuddyProc = "Quillex.UpDown.Proc";
constexpr const char* kBuddyOwner = "Quillex.UpDown.Owner";
constexpr UINT kBuddyArrow = WM_USER + 0x300;  // wParam the arrow key pressed in the buddy

// Subclass procedure of a UDS_ARROWKEYS buddy. The up and down keys are sent to the up-down and
// not passed on, so the buddy never sees them; every other message goes to the buddy's saved
// procedure.
LRESULT CALLBACK Buddy_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC own = reinterpret_cast<WNDPROC>(GetProp(hwnd, kBuddyProc));
  HWND up_down = static_cast<HWND>(GetProp(hwnd, kBuddyOwner));
  if (message == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN) && up_down) {
    SendMessage(up_down, kBuddyArrow, wparam, 0);
    return 0;
  }
  // At WM_NCDESTROY the saved procedure and the properties are put back before that procedure
  // runs.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemoveProp(hwnd, kBuddyProc);
    RemoveProp(hwnd, kBuddyOwner);
  }
  return own ? CallWindowProc(own, hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
}

// Up-down state. Step changes position_ within the range and reports it to the parent. With
// UDS_SETBUDDYINT the buddy's text both feeds the position (Read_Buddy) and shows it
// (Show_Position).
class Up_Down : public Control {
 public:
  Up_Down(HWND hwnd, const CREATESTRUCT&) : Control(hwnd) {}
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool Horizontal() const { return Style() & UDS_HORZ; }
  // The buddy takes part only while the style is set and the window still exists.
  bool Buddy_Int() const { return (Style() & UDS_SETBUDDYINT) && IsWindow(buddy_); }
  HWND Set_Buddy(HWND buddy);
  void Release_Buddy();
  void Show_Position();
  bool Read_Buddy(int* value) const;
  void Step(bool up);
  void Paint(HDC dc);
  // 0: none, 1: the up (or right) arrow, 2: the down (or left) arrow.
  int Arrow_At(LPARAM lparam) const;

  // Step and clamping use the smaller bound as the minimum, so either order is valid. The order
  // only decides which arrow increases the position.
  int lower_ = 100, upper_ = 0;  // the platform's default range runs backwards
  int position_ = 0;
  HWND buddy_ = nullptr;
  // pressed_ holds the arrow taken by the button press, as an Arrow_At value, while the button is
  // down. pressed_inside_ says whether the pointer is still over that arrow; it decides both the
  // pushed look and whether the repeat timer steps.
  int pressed_ = 0;
  bool pressed_inside_ = false;
};

// Undoes the UDS_ARROWKEYS subclassing, but only when the buddy's owner property names this
// up-down; a buddy subclassed by another up-down, or not at all, is left alone. buddy_ itself is
// not cleared here.
void Up_Down::Release_Buddy() {
  if (!buddy_ || !IsWindow(buddy_) || GetProp(buddy_, kBuddyOwner) != Window()) return;
  SetWindowLongPtr(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetProp(buddy_, kBuddyProc)));
  RemoveProp(buddy_, kBuddyProc);
  RemoveProp(buddy_, kBuddyOwner);
}

// Replaces the buddy and returns the previous one; an invalid handle leaves no buddy.
HWND Up_Down::Set_Buddy(HWND buddy) {
  HWND previous = buddy_;
  Release_Buddy();
  buddy_ = IsWindow(buddy) ? buddy : nullptr;
  if (!buddy_) return previous;
  const DWORD style = Style();
  // Example for UDS_ALIGNRIGHT: a 16-pixel-wide up-down and a 100 × 21 buddy at (10, 10) in the
  // parent's client area give the buddy 84 pixels at x 10, and the up-down 16 × 21 at x 94. With
  // UDS_ALIGNLEFT the up-down sits at x 10 and the buddy at x 26.
  if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    // The control takes its place at the buddy's side, the buddy giving up the width.
    RECT own, other;
    GetWindowRect(Window(), &own);
    GetWindowRect(buddy_, &other);
    POINT corner{other.left, other.top};
    ScreenToClient(GetParent(buddy_), &corner);
    const int width = own.right - own.left, height = other.bottom - other.top;
    const int buddy_width = std::max(0, static_cast<int>(other.right - other.left) - width);
    const bool right = style & UDS_ALIGNRIGHT;
    MoveWindow(buddy_, right ? corner.x : corner.x + width, corner.y, buddy_width, height, TRUE);
    MoveWindow(Window(), right ? corner.x + buddy_width : corner.x, corner.y, width, height, TRUE);
  }
  // Saves the buddy's procedure and this up-down as properties and installs Buddy_Proc, so arrow
  // keys pressed in the buddy step this control.
  if (style & UDS_ARROWKEYS) {
    SetProp(buddy_, kBuddyProc, reinterpret_cast<HANDLE>(GetWindowLongPtr(buddy_, GWLP_WNDPROC)));
    SetProp(buddy_, kBuddyOwner, Window());
    SetWindowLongPtr(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Buddy_Proc));
  }
  Show_Position();
  return previous;
}

// Writes the position into the buddy as decimal text, with commas every three digits unless
// UDS_NOTHOUSANDS. For −1234567: "1234567", a comma at index 4 then at 1 ("1,234,567"), then the
// sign, giving "-1,234,567".
void Up_Down::Show_Position() {
  if (!Buddy_Int()) return;
  std::string digits = std::to_string(std::abs(static_cast<long long>(position_)));
  if (!(Style() & UDS_NOTHOUSANDS)) {
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  }
  if (position_ < 0) digits.insert(0, "-");
  SetWindowText(buddy_, digits.c_str());
}

// Parses the buddy's text after dropping every comma. Empty text, or any character strtol does not
// consume, fails and leaves value unchanged. A number outside the range is clamped: "1,500" with a
// range of 0 to 100 gives 100.
bool Up_Down::Read_Buddy(int* value) const {
  std::string text = Window_Text(buddy_);
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  if (text.empty()) return false;
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  *value = static_cast<int>(std::clamp<long>(number, std::min(lower_, upper_), std::max(lower_, upper_)));
  return true;
}

// The buddy's text is read first, so a typed number is the base of the step. Unreadable text keeps
// position_.
void Up_Down::Step(bool up) {
  HWND hwnd = Window();
  if (Buddy_Int()) Read_Buddy(&position_);
  NMUPDOWN step{};
  step.iPos = position_;
  // Up adds 1 when upper_ is at least lower_, and subtracts 1 otherwise: with the default range
  // (lower 100, upper 0) the up arrow moves toward 0.
  step.iDelta = (up == (upper_ >= lower_)) ? 1 : -1;
  // A nonzero result for UDN_DELTAPOS cancels the step, as does the parent destroying the control.
  // Otherwise step.iDelta is read back, so a delta the parent changed is the one applied.
  if (Notify_Parent(hwnd, UDN_DELTAPOS, &step.hdr) || !Alive()) return;
  const int low = std::min(lower_, upper_), high = std::max(lower_, upper_);
  long long next = static_cast<long long>(position_) + step.iDelta;
  // Out of range, the value is clamped without UDS_WRAP. With UDS_WRAP, passing the top goes to
  // the bottom and the reverse: range 0 to 10 at 10 stepping +1 stays at 10 and stops, or wraps to
  // 0.
  if (next < low || next > high) {
    if (!(Style() & UDS_WRAP)) next = std::clamp<long long>(next, low, high);
    else next = next < low ? high : low;
  }
  // A step that changes nothing sends no scroll message.
  if (next == position_) return;
  position_ = static_cast<int>(next);
  Show_Position();
  // The parent gets WM_VSCROLL, or WM_HSCROLL with UDS_HORZ, with SB_THUMBPOSITION and the
  // position cut to 16 bits in the high word of wParam.
  SendMessage(Parent(), Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position_)),
              reinterpret_cast<LPARAM>(hwnd));
}

// Hit test in client coordinates. Horizontal: the right half is 1 and the left half 2, so in a
// 16-pixel width x 8 and above is 1. Vertical: the top half is 1. Points outside the client area
// give 0.
int Up_Down::Arrow_At(LPARAM lparam) const {
  RECT client;
  GetClientRect(Window(), &client);
  const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  if (!PtInRect(&client, p)) return 0;
  if (Horizontal()) return p.x >= client.right / 2 ? 1 : 2;
  return p.y < client.bottom / 2 ? 1 : 2;
}

// Splits the client area in halves. Each arrow is drawn pushed only while it is the pressed arrow
// and the pointer is over it; a disabled window greys both.
void Up_Down::Paint(HDC dc) {
  RECT client;
  GetClientRect(Window(), &client);
  const bool disabled = !IsWindowEnabled(Window());
  RECT first = client, second = client;
  if (Horizontal()) {
    first.right = second.left = client.right / 2;
    classic::Arrow_Button(dc, first, classic::Arrow::kLeft, pressed_ == 2 && pressed_inside_, disabled);
    classic::Arrow_Button(dc, second, classic::Arrow::kRight, pressed_ == 1 && pressed_inside_, disabled);
  } else {
    first.bottom = second.top = client.bottom / 2;
    classic::Arrow_Button(dc, first, classic::Arrow::kUp, pressed_ == 1 && pressed_inside_, disabled);
    classic::Arrow_Button(dc, second, classic::Arrow::kDown, pressed_ == 2 && pressed_inside_, disabled);
  }
}

LRESULT Up_Down::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case WM_CREATE:
      // UDS_AUTOBUDDY takes the window before this one in the z-order (GW_HWNDPREV), and only at
      // creation.
      if (Style() & UDS_AUTOBUDDY) Set_Buddy(GetWindow(hwnd, GW_HWNDPREV));
      return 0;
    case WM_DESTROY:
      Release_Buddy();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      // Repaints so the arrows switch between normal and greyed.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on an arrow of an enabled control captures the mouse, moves focus to the buddy,
      // steps once at once and starts the repeat timer at 400 ms. Step notifies the parent, which
      // may destroy the control, hence the Alive check.
      pressed_ = Arrow_At(lparam);
      if (!pressed_ || !IsWindowEnabled(hwnd)) return 0;
      pressed_inside_ = true;
      SetCapture(hwnd);
      if (buddy_ && IsWindow(buddy_)) SetFocus(buddy_);
      InvalidateRect(hwnd, nullptr, TRUE);
      Step(pressed_ == 1);
      if (Alive()) SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
      return 0;
    case WM_MOUSEMOVE:
      if (pressed_) {
        // Repaints only when the pointer crosses onto or off the pressed arrow.
        const bool inside = Arrow_At(lparam) == pressed_;
        if (inside != pressed_inside_) {
          pressed_inside_ = inside;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    case WM_TIMER:
      if (wparam == kRepeatTimer && pressed_) {
        // Each tick re-arms the same timer at the 100 ms rate. While the pointer is off the arrow
        // the timer keeps running without stepping, so stepping resumes when the pointer returns.
        SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
        if (pressed_inside_) Step(pressed_ == 1);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (!pressed_) return 0;
      // pressed_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that ReleaseCapture
      // sends returns early and the parent gets a single SB_ENDSCROLL. Losing the capture any
      // other way ends the press the same way.
      pressed_ = 0;
      KillTimer(hwnd, kRepeatTimer);
      if (message == WM_LBUTTONUP) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, TRUE);
      SendMessage(Parent(), Horizontal() ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(position_)),
                  reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_KEYDOWN:
    case kBuddyArrow:
      // Keys pressed on the control itself, or relayed by Buddy_Proc, step only with
      // UDS_ARROWKEYS; the up key steps up.
      if ((Style() & UDS_ARROWKEYS) && (wparam == VK_UP || wparam == VK_DOWN)) Step(wparam == VK_UP);
      return 0;
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(Set_Buddy(reinterpret_cast<HWND>(wparam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
    case UDM_SETRANGE:
      // The low word is the upper bound and the high word the lower bound, each sign-extended from
      // 16 bits. The current position is not re-clamped.
      upper_ = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      lower_ = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
      return 0;
    // Same packing as UDM_SETRANGE, truncated to 16 bits.
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
    case UDM_SETRANGE32:
      // wParam is the lower bound and lParam the upper, both full 32 bits.
      lower_ = static_cast<int>(wparam);
      upper_ = static_cast<int>(lparam);
      return 0;
    case UDM_GETRANGE32:
      // Either out pointer may be null.
      if (wparam) *reinterpret_cast<int*>(wparam) = lower_;
      if (lparam) *reinterpret_cast<int*>(lparam) = upper_;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = position_;
      // The 16-bit form takes the signed low word. The value is clamped into the range and shown
      // in the buddy, with no notification, and the previous position is returned. With a range of
      // 0 to 100, 150 sets 100.
      const int wanted = message == UDM_SETPOS ? static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)))
                                               : static_cast<int>(lparam);
      position_ = std::clamp(wanted, std::min(lower_, upper_), std::max(lower_, upper_));
      Show_Position();
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
      bool error = false;
      // With a buddy integer, the buddy's text is read back into position_. error marks unreadable
      // text, which leaves the last position.
      if (Buddy_Int()) error = !Read_Buddy(&position_);
      if (message == UDM_GETPOS32) {
        if (lparam) *reinterpret_cast<BOOL*>(lparam) = error;
        return position_;
      }
      // 16-bit form: the position in the low word, and 1 in the high word on error.
      return MAKELONG(static_cast<WORD>(position_), error ? 1 : 0);
    }
    // Only decimal is supported: setting a base changes nothing and returns 10.
    case UDM_SETBASE: return 10;  // decimal only
    case UDM_GETBASE: return 10;
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK Up_Down_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Up_Down>(hwnd, message, wparam, lparam);
}

}  // namespace controls

// Creates an up-down, then sets buddy, range and position through the 16-bit messages, so each
// value is truncated to 16 bits. upper goes in the low word, as UDM_SETRANGE expects. Returns null
// if creation fails.
HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE instance,
                         HWND buddy, int upper, int lower, int position) {
  HWND up_down = CreateWindowEx(0, UPDOWN_CLASS, "", style, x, y, cx, cy, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, nullptr);
  if (!up_down) return nullptr;
  SendMessage(up_down, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessage(up_down, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  // The buddy was set first, so with UDS_SETBUDDYINT it shows 0 until this position replaces it.
  SendMessage(up_down, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
  return up_down;
}
