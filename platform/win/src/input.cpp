// Input: focus and activation, mouse capture, key states, cursors, hit testing, injected mouse
// and key input and the translation of keys into characters.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace win::detail {
namespace {

// Tells a window of the calling thread at once; a window of another thread hears it through
// its queue, so that a thread changing focus or activation never waits for another.
void Notify(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  {
    // The lookup happens under the state lock, but the same-thread SendMessage below runs after it
    // is released.
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    // A window of another queue gets a posted message stamped with the current time and cursor
    // position.
    if (w->queue != Current_Queue()) {
      Push_Posted(*w->queue, MSG{hwnd, message, wparam, lparam, Clock_Now(), Cursor_Pos()});
      return;
    }
  }
  SendMessage(hwnd, message, wparam, lparam);
}

// Stores the new focus first, then tells the old window; WM_SETFOCUS goes only if focus is still
// hwnd after that, because a WM_KILLFOCUS handler can move it again. Nothing happens when focus is
// unchanged, and no activation is done here.
void Set_Focus_Raw(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::mutex> lock(In().mutex);
    old = In().focus;
    if (old == hwnd) return;
    In().focus = hwnd;
  }
  if (old) Notify(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && GetFocus() == hwnd && IsWindow(hwnd)) {
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

// MK_ flags from the asynchronous key table, where bit 0x80 means down.
WPARAM Key_Flags() {
  std::lock_guard<std::mutex> lock(In().mutex);
  auto& k = In().keys;
  WPARAM flags = 0;
  if (k[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
  return flags;
}

// The deepest visible window under a screen point; a disabled child stops the descent at its
// parent, which gets the mouse instead.
Window* Deepest_At(POINT screen) {
  // Top levels are tried in list order and the first containing the point wins. Inside a window, a
  // point outside its client area stops at that window; otherwise the first visible child
  // containing it is entered, in child list order.
  for (HWND top : St().top_levels) {
    Window* w = Find(top);
    if (!Is_Visible_Chain(w)) continue;
    RECT r = Window_Rect_Screen(w);
    if (!PtInRect(&r, screen)) continue;
    for (;;) {
      RECT client = Client_Rect_Screen(w);
      if (!PtInRect(&client, screen)) return w;
      Window* next = nullptr;
      for (HWND c : w->children) {
        Window* child = Find(c);
        RECT cr = Window_Rect_Screen(child);
        if ((child->style & WS_VISIBLE) && PtInRect(&cr, screen)) {
          next = child;
          break;
        }
      }
      // A point over a disabled button in a dialog thus gives the dialog.
      if (!next || (next->style & WS_DISABLED)) return w;
      w = next;
    }
  }
  return nullptr;
}

// Each coordinate is cut to 16 bits, so -1 travels as 0xFFFF and reads back as -1 when taken as
// signed.
LPARAM Point_Param(POINT p) {
  return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

UINT Client_Message(win::Mouse_Button button, bool down) {
  switch (button) {
    case win::Mouse_Button::kLeft:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case win::Mouse_Button::kRight:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case win::Mouse_Button::kMiddle:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
  }
  return WM_NULL;
}

int Button_Key(win::Mouse_Button button) {
  switch (button) {
    case win::Mouse_Button::kLeft:
      return VK_LBUTTON;
    case win::Mouse_Button::kRight:
      return VK_RBUTTON;
    case win::Mouse_Button::kMiddle:
      return VK_MBUTTON;
  }
  return VK_LBUTTON;
}

// Routes one mouse event at a screen point: capture or hit test, activation on a press,
// WM_SETCURSOR, then the client or non-client message posted to the target.
// Whether a screen point is over the client area of hwnd and not over a child of it. State
// lock held.
bool Over_Client(HWND hwnd, POINT screen) {
  // False whenever another window, a child of hwnd included, is the deepest window at the point.
  Window* under = Deepest_At(screen);
  if (!under || under->handle != hwnd) return false;
  RECT client = Client_Rect_Screen(under);
  return PtInRect(&client, screen);
}

// Works in phases: under the state lock it stores the cursor position, ends leave tracking when
// the point has left the tracked client area, and picks the capture window or the deepest window;
// then, unlocked, it hit-tests, activates and sets the cursor; last it posts the mouse message to
// the target's queue.
void Route_Mouse(UINT client_message, POINT screen) {
  HWND target;
  bool captured;
  HWND left = nullptr;
  {
    Lock lock(St().mutex);
    HWND tracked = With_Input([](Input& in) { return in.leave_tracked; });
    if (tracked && !Over_Client(tracked, screen)) left = tracked;
    HWND capture = With_Input([&](Input& in) {
      in.cursor_pos = screen;
      if (left) in.leave_tracked = nullptr;
      return in.capture;
    });
    captured = capture != nullptr;
    if (captured) {
      target = capture;
    } else {
      Window* w = Deepest_At(screen);
      target = w ? w->handle : nullptr;
    }
  }
  if (left) PostMessage(left, WM_MOUSELEAVE, 0, 0);
  if (!target) return;
  LRESULT hit = HTCLIENT;
  // A window answering HTTRANSPARENT passes the point to its parent, and reaching the desktop or
  // no parent drops the event. A captured window gets no hit test and is treated as HTCLIENT.
  if (!captured) {
    for (;;) {
      hit = SendMessage(target, WM_NCHITTEST, 0, Point_Param(screen));
      if (hit != HTTRANSPARENT) break;
      HWND parent = GetAncestor(target, GA_PARENT);
      if (!parent || parent == GetDesktopWindow()) return;
      target = parent;
    }
  }
  bool press = client_message == WM_LBUTTONDOWN || client_message == WM_RBUTTONDOWN || client_message == WM_MBUTTONDOWN;
  bool eat = false;
  if (press && !captured) {
    HWND top = GetAncestor(target, GA_ROOT);
    // WM_MOUSEACTIVATE is sent only for a press outside the active top level; MA_ACTIVATEANDEAT
    // and MA_NOACTIVATEANDEAT drop the press itself, though WM_SETCURSOR is still sent.
    if (top && top != GetActiveWindow()) {
      LRESULT answer = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                   MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(client_message)));
      if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) Set_Active(top, true);
      eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
    }
  }
  if (!captured && IsWindow(target)) {
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(client_message)));
  }
  // The window procedures above may have destroyed the target, so it is looked up again under the
  // lock.
  if (eat || !IsWindow(target)) return;
  Lock lock(St().mutex);
  Window* w = Find(target);
  if (!w) return;
  UINT message = client_message;
  WPARAM wparam;
  LPARAM lparam;
  if (hit == HTCLIENT) {
    RECT client = Client_Rect_Screen(w);
    lparam = Point_Param(POINT{screen.x - client.left, screen.y - client.top});
    wparam = Key_Flags();
  } else {
    // A button message keeps its offset from WM_MOUSEMOVE in the non-client range: WM_LBUTTONDOWN,
    // WM_MOUSEMOVE + 1, becomes WM_NCMOUSEMOVE + 1, WM_NCLBUTTONDOWN. The point stays in screen
    // coordinates and wParam holds the hit code.
    message = client_message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    lparam = Point_Param(screen);
    wparam = static_cast<WPARAM>(hit);
  }
  if (press) {
    // A second press of the same button on the same window, soon and near enough, is a double
    // click when the window's class asks for them (the non-client area always does).
    DWORD now = Clock_Now();
    bool wants = hit != HTCLIENT || (w->cls->style & CS_DBLCLKS);
    // Half the double-click metrics each way: with a metric of 4 the second press must be within 2
    // pixels of the first on both axes, and within GetDoubleClickTime, 500 ms; the unsigned
    // difference of times stays right when the clock wraps.
    int near_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2, near_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    UINT double_click_time = GetDoubleClickTime();
    With_Input([&](Input& s) {
      bool near = std::abs(screen.x - s.last_click_point.x) <= near_x &&
                  std::abs(screen.y - s.last_click_point.y) <= near_y;
      if (wants && s.last_click_message == message && s.last_click_window == target &&
          now - s.last_click_time <= double_click_time && near) {
        message += 2;  // ...DOWN to ...DBLCLK
        // Cleared so that a third press starts a new pair rather than making another double click.
        s.last_click_message = 0;
      } else {
        s.last_click_message = message;
        s.last_click_window = target;
        s.last_click_time = now;
        s.last_click_point = screen;
      }
    });
  }
  Push_Posted(*w->queue, MSG{target, message, wparam, lparam, Clock_Now(), screen});
}

// Keyboard and wheel input go to the focus, or to the active window when nothing has focus.
HWND Key_Target() {
  return With_Input([](Input& in) { return in.focus ? in.focus : in.active; });
}

}  // namespace

// Moves activation to hwnd's top-level window and returns the previous active one. The old one
// hears first, through Notify; focus is dropped if it lies outside the new window; the new one is
// raised without moving or resizing and sent WM_NCACTIVATE and WM_ACTIVATE, with WA_CLICKACTIVE
// when by_click.
HWND Set_Active(HWND hwnd, bool by_click) {
  HWND old;
  {
    Lock lock(St().mutex);
    if (hwnd) {
      Window* w = Find(hwnd);
      if (!w) return nullptr;
      hwnd = Root(w)->handle;
    }
    // The input lock is taken while the state lock is held, the same order as the With_Input calls
    // made under the state lock elsewhere in this file.
    std::lock_guard<std::mutex> input_lock(In().mutex);
    old = In().active;
    if (old == hwnd) return old;
    In().active = hwnd;
  }
  if (old) {
    Notify(old, WM_NCACTIVATE, FALSE, 0);
    Notify(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
  }
  bool focus_elsewhere;
  {
    Lock lock(St().mutex);
    HWND focus = With_Input([](Input& in) { return in.focus; });
    focus_elsewhere = focus && (!hwnd || !Is_Descendant(hwnd, focus));
  }
  if (focus_elsewhere) Set_Focus_Raw(nullptr);
  if (hwnd && IsWindow(hwnd)) {
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(by_click ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                reinterpret_cast<LPARAM>(old));
  }
  return old;
}

// Updates the table GetKeyState reads from a message given to it, apart from `keys`, which
// injection changes at once. A press from up flips the toggle bit 0x01; a side key sets the
// general key's down bit from both sides and keeps its toggle, so left Shift down then right Shift
// up leaves VK_SHIFT down.
void Sync_Key_State(const MSG& msg) {
  std::lock_guard<std::mutex> lock(In().mutex);
  auto& keys = In().synced_keys;
  auto set = [&](int key, bool down) {
    if (key <= 0 || key > 255) return;
    if (down && !(keys[key] & 0x80)) keys[key] ^= 0x01;
    keys[key] = down ? (keys[key] | 0x80) : (keys[key] & ~0x80);
    auto general = [&](int left, int right, int both) {
      if (key == left || key == right) keys[both] = ((keys[left] | keys[right]) & 0x80) | (keys[both] & 0x01);
    };
    general(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    general(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    general(VK_LMENU, VK_RMENU, VK_MENU);
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      set(static_cast<int>(msg.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      set(static_cast<int>(msg.wParam), false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      set(VK_LBUTTON, true);
      break;
    case WM_LBUTTONUP:
      set(VK_LBUTTON, false);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      set(VK_RBUTTON, true);
      break;
    case WM_RBUTTONUP:
      set(VK_RBUTTON, false);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      set(VK_MBUTTON, true);
      break;
    case WM_MBUTTONUP:
      set(VK_MBUTTON, false);
      break;
    default:
      break;
  }
}

// Clears every input and screen reference to hwnd, so a destroyed window is no longer reported as
// focus, active, capture, click or lock target.
void Forget_Window_Input(HWND hwnd) {
  With_Input([&](Input& s) {
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) s.active = nullptr;
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.last_click_window == hwnd) s.last_click_window = nullptr;
    if (s.leave_tracked == hwnd) s.leave_tracked = nullptr;
  });
  With_Screen([&](Screen& s) {
    if (s.locked == hwnd) s.locked = nullptr;
  });
}

}  // namespace win::detail

using namespace win::detail;

// Activates hwnd's top-level window first when it is not active, then reads the old focus again,
// since activation may have cleared it. A null hwnd only removes focus; an unknown one fails with
// null.
HWND SetFocus(HWND hwnd) {
  HWND old = GetFocus();
  if (hwnd) {
    HWND top;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return nullptr;
      top = Root(w)->handle;
    }
    if (GetActiveWindow() != top) Set_Active(top, false);
    old = GetFocus();
  }
  Set_Focus_Raw(hwnd);
  return old;
}

HWND GetFocus() {
  return With_Input([](Input& in) { return in.focus; });
}

HWND SetActiveWindow(HWND hwnd) {
  return Set_Active(hwnd, false);
}

HWND GetActiveWindow() {
  return With_Input([](Input& in) { return in.active; });
}

// A handle of another process goes to the foreign-window link, FALSE when there is none; a local
// one is activated.
BOOL SetForegroundWindow(HWND hwnd) {
  if (!win::Is_Local_Handle(hwnd)) {
    Lock lock(St().mutex);
    return St().foreign ? St().foreign->Set_Foreground_Window(hwnd) : FALSE;
  }
  if (!IsWindow(hwnd)) return FALSE;
  Set_Active(hwnd, false);
  return TRUE;
}

// Foreground and active are the same window here.
HWND GetForegroundWindow() {
  return GetActiveWindow();
}

// An unknown window fails and leaves capture as it was; null releases it. WM_CAPTURECHANGED,
// carrying the new window, and the presenter hear only of a real change.
HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    Lock lock(St().mutex);
    if (hwnd && !Find(hwnd)) return nullptr;
    std::lock_guard<std::mutex> input_lock(In().mutex);
    old = In().capture;
    In().capture = hwnd;
  }
  if (old != hwnd) {
    if (old) Notify(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    if (win::Presenter* p = win::Installed_Presenter()) p->Capture_Changed(hwnd);
  }
  return old;
}

// Only TME_LEAVE is supported; hover and query fail. One window is tracked at a time, so tracking
// another replaces it. If the cursor is already off hwnd's client area, WM_MOUSELEAVE is posted at
// once and nothing stays tracked.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* event) {
  if (!event || (event->dwFlags & (TME_HOVER | TME_QUERY))) return FALSE;
  if (!(event->dwFlags & TME_LEAVE)) return TRUE;
  HWND hwnd = event->hwndTrack;
  if (event->dwFlags & TME_CANCEL) {
    With_Input([&](Input& in) {
      if (in.leave_tracked == hwnd) in.leave_tracked = nullptr;
    });
    return TRUE;
  }
  bool over;
  {
    Lock lock(St().mutex);
    if (!Find(hwnd)) return FALSE;
    over = Over_Client(hwnd, Cursor_Pos());
    With_Input([&](Input& in) { in.leave_tracked = over ? hwnd : nullptr; });
  }
  if (!over) PostMessage(hwnd, WM_MOUSELEAVE, 0, 0);
  return TRUE;
}

// Always TRUE; a previous capture window gets WM_CAPTURECHANGED with a null new window.
BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard<std::mutex> lock(In().mutex);
    old = In().capture;
    In().capture = nullptr;
  }
  if (old) {
    Notify(old, WM_CAPTURECHANGED, 0, 0);
    if (win::Presenter* p = win::Installed_Presenter()) p->Capture_Changed(nullptr);
  }
  return TRUE;
}

HWND GetCapture() {
  return With_Input([](Input& in) { return in.capture; });
}

// Negative when down (bit 0x8000), low bit the toggle: Caps Lock held and toggled on gives 0x8001.
int16_t GetKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  uint8_t k = With_Input([&](Input& in) { return in.synced_keys[virtual_key]; });
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reads the table injection changes at once, with no toggle bit.
int16_t GetAsyncKeyState(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  uint8_t k = With_Input([&](Input& in) { return in.keys[virtual_key]; });
  return static_cast<int16_t>((k & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Cursor_Pos();
  return TRUE;
}

// Moves only the stored position; no mouse message is routed.
BOOL SetCursorPos(int x, int y) {
  With_Input([&](Input& in) { in.cursor_pos = POINT{x, y}; });
  return TRUE;
}

HWND WindowFromPoint(POINT point) {
  Lock lock(St().mutex);
  Window* w = Deepest_At(point);
  return w ? w->handle : nullptr;
}

// The point is in the parent's client coordinates and is compared with each child's rect in that
// frame, children in list order. Outside the client area gives null; inside but over no child
// gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags) {
  Lock lock(St().mutex);
  Window* p = Find(parent);
  if (!p) return nullptr;
  RECT client{0, 0, Width(p->client), Height(p->client)};
  if (!PtInRect(&client, point)) return nullptr;
  for (HWND c : p->children) {
    Window* child = Find(c);
    if ((flags & CWP_SKIPINVISIBLE) && !(child->style & WS_VISIBLE)) continue;
    if ((flags & CWP_SKIPDISABLED) && (child->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (child->ex_style & WS_EX_TRANSPARENT)) continue;
    if (PtInRect(&child->rect, point)) return c;
  }
  return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

// The presenter is told only when the cursor actually changes.
HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old;
  {
    std::lock_guard<std::mutex> lock(In().mutex);
    old = In().cursor;
    In().cursor = cursor;
  }
  if (old != cursor) {
    if (win::Presenter* p = win::Installed_Presenter()) p->Cursor_Changed(cursor);
  }
  return old;
}

HCURSOR GetCursor() {
  return With_Input([](Input& in) { return in.cursor; });
}

UINT GetDoubleClickTime() {
  return 500;
}
BOOL MessageBeep(UINT) {
  return TRUE;
}

// The character goes to the front of the calling thread's queue, so it is read before anything
// posted after the key, and follows the key state as GetKeyState sees it. A key without a
// character returns FALSE.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  char ch = win::Char_For_Key(static_cast<int>(msg->wParam));
  if (!ch) return FALSE;
  auto q = Current_Queue();
  std::lock_guard<std::mutex> lock(q->mutex);
  // The character comes next, before anything posted after the key.
  q->posted.push_front(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<unsigned char>(ch),
                           msg->lParam, msg->time, msg->pt});
  Signal(*q);
  return TRUE;
}

namespace win {

void Inject_Mouse_Move(POINT screen) {
  Route_Mouse(WM_MOUSEMOVE, screen);
}

// The button's down bit changes before routing, so the posted Key_Flags already include a pressed
// button and exclude a released one.
void Inject_Mouse_Button(Mouse_Button button, bool down, POINT screen) {
  {
    std::lock_guard<std::mutex> lock(In().mutex);
    uint8_t& k = In().keys[Button_Key(button)];
    k = down ? (k | 0x80) : (k & ~0x80);
  }
  Route_Mouse(Client_Message(button, down), screen);
}

void Inject_Key(int virtual_key, bool down) {
  if (virtual_key <= 0 || virtual_key > 255) return;
  bool was_down, alt, ctrl;
  {
    std::lock_guard<std::mutex> lock(In().mutex);
    auto& keys = In().keys;
    uint8_t& k = keys[virtual_key];
    was_down = k & 0x80;
    if (down && !was_down) k ^= 0x01;  // toggle state, as Caps Lock keeps
    k = down ? (k | 0x80) : (k & ~0x80);
    // The side-specific keys move the general ones.
    auto general = [&](int left, int right, int both) {
      if (virtual_key == left || virtual_key == right) {
        keys[both] = ((keys[left] | keys[right]) & 0x80) | (keys[both] & 0x01);
      }
    };
    general(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
    general(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
    general(VK_LMENU, VK_RMENU, VK_MENU);
    alt = keys[VK_MENU] & 0x80;
    ctrl = keys[VK_CONTROL] & 0x80;
  }
  HWND target = Key_Target();
  if (!target) return;
  // Alt without Ctrl, F10, or the Alt key's own release make system key messages: Alt held then F
  // pressed posts WM_SYSKEYDOWN with lParam 0x20000001.
  bool system = (alt && !ctrl) || virtual_key == VK_F10 || (virtual_key == VK_MENU && !down);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // lParam: repeat count 1, bit 29 when Alt is down, bit 30 when the key was already down, and
  // bits 30 and 31 on every release.
  uint32_t lparam = 1;
  if (alt) lparam |= 1u << 29;
  if (was_down) lparam |= 1u << 30;
  if (!down) lparam |= (1u << 30) | (1u << 31);
  Lock lock(St().mutex);
  if (Window* w = Find(target)) {
    Push_Posted(*w->queue, MSG{target, message, static_cast<WPARAM>(virtual_key), static_cast<LPARAM>(lparam),
                               Clock_Now(), Cursor_Pos()});
  }
}

// The wheel goes to the keyboard target, not the window under the point; the delta travels as
// signed 16 bits in wParam's high word, so -120 becomes 0xFF88.
void Inject_Mouse_Wheel(int delta, POINT screen) {
  With_Input([&](Input& in) { in.cursor_pos = screen; });
  HWND target = Key_Target();
  if (!target) return;
  WPARAM wparam = MAKEWPARAM(static_cast<WORD>(Key_Flags()), static_cast<WORD>(static_cast<int16_t>(delta)));
  Lock lock(St().mutex);
  if (Window* w = Find(target)) {
    Push_Posted(*w->queue, MSG{target, WM_MOUSEWHEEL, wparam, Point_Param(screen), Clock_Now(), screen});
  }
}

// Posted without any key message, lParam a repeat count of 1.
void Inject_Char(char ch) {
  HWND target = Key_Target();
  if (!target) return;
  Lock lock(St().mutex);
  if (Window* w = Find(target)) {
    Push_Posted(*w->queue, MSG{target, WM_CHAR, static_cast<unsigned char>(ch), 1, Clock_Now(), Cursor_Pos()});
  }
}

namespace {

// The US keyboard's punctuation keys: unshifted and shifted characters.
struct Oem_Key {
  int key;
  char plain;
  char shifted;
};
constexpr Oem_Key kOemKeys[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
                                {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                                {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
                                {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'}};
// Indexed by digit: '1' shifted gives '!'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

// Uses the synced key state. Ctrl with a letter gives its control code, Ctrl+C giving 3; Ctrl with
// another key gives only the Enter, Backspace and Escape codes; Ctrl with Alt counts as neither. A
// letter is upper case when exactly one of Shift and Caps Lock is on; keypad digits ignore Shift.
// 0 means no character.
char Char_For_Key(int virtual_key) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = GetKeyState(VK_MENU) < 0;
  bool caps = GetKeyState(VK_CAPITAL) & 1;
  if (virtual_key >= 'A' && virtual_key <= 'Z') {
    if (ctrl && !alt) return static_cast<char>(virtual_key - 'A' + 1);
    return static_cast<char>((shift != caps) ? virtual_key : virtual_key - 'A' + 'a');
  }
  if (ctrl && !alt) {
    if (virtual_key == VK_RETURN) return '\n';
    if (virtual_key == VK_BACK) return 0x7F;
    if (virtual_key == VK_ESCAPE) return 0x1B;
    return 0;
  }
  if (virtual_key >= '0' && virtual_key <= '9') {
    return shift ? kShiftedDigits[virtual_key - '0'] : static_cast<char>(virtual_key);
  }
  if (virtual_key >= VK_NUMPAD0 && virtual_key <= VK_NUMPAD9) return static_cast<char>('0' + virtual_key - VK_NUMPAD0);
  switch (virtual_key) {
    case VK_SPACE:
      return ' ';
    case VK_RETURN:
      return '\r';
    case VK_BACK:
      return '\b';
    case VK_TAB:
      return '\t';
    case VK_ESCAPE:
      return 0x1B;
    case VK_MULTIPLY:
      return '*';
    case VK_ADD:
      return '+';
    case VK_SUBTRACT:
      return '-';
    case VK_DECIMAL:
      return '.';
    case VK_DIVIDE:
      return '/';
    default:
      break;
  }
  for (const auto& k : kOemKeys) {
    if (k.key == virtual_key) return shift ? k.shifted : k.plain;
  }
  return 0;
}

// The reverse for one character: the key to press and whether Shift is needed. Both '\r' and '\n'
// give Enter, and keypad keys are never returned. Outputs may be null and are left unset when it
// returns false.
bool Key_For_Char(char ch, int* virtual_key, bool* shift) {
  auto found = [&](int key, bool with_shift) {
    if (virtual_key) *virtual_key = key;
    if (shift) *shift = with_shift;
    return true;
  };
  if (ch >= 'a' && ch <= 'z') return found(ch - 'a' + 'A', false);
  if (ch >= 'A' && ch <= 'Z') return found(ch, true);
  if (ch >= '0' && ch <= '9') return found(ch, false);
  for (int d = 0; d < 10; ++d) {
    if (kShiftedDigits[d] == ch) return found('0' + d, true);
  }
  switch (ch) {
    case ' ':
      return found(VK_SPACE, false);
    case '\r':
    case '\n':
      return found(VK_RETURN, false);
    case '\t':
      return found(VK_TAB, false);
    case '\b':
      return found(VK_BACK, false);
    case 0x1B:
      return found(VK_ESCAPE, false);
    default:
      break;
  }
  for (const auto& k : kOemKeys) {
    if (k.plain == ch) return found(k.key, false);
    if (k.shifted == ch) return found(k.key, true);
  }
  return false;
}

}  // namespace win
