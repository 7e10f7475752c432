// The X11 presenter's input: X events read under the presenter's lock become Inputs in the
// inbox of the thread that owns their window; that thread turns them into the window system's
// input (injected mouse and keys, close requests, moves) without the lock.

#include <unistd.h>

#include <algorithm>

#include "base/codepage.h"
#include "impl.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace present {

int Virtual_Key_Of_Symbol(KeySym symbol) {
  if (symbol >= XK_F1 && symbol <= XK_F24) return VK_F1 + static_cast<int>(symbol - XK_F1);
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(symbol - XK_KP_0);
  struct Pair {
    KeySym symbol;
    int key;
  };
  static constexpr Pair kKeys[] = {
      {XK_BackSpace, VK_BACK},   {XK_Tab, VK_TAB},         {XK_ISO_Left_Tab, VK_TAB},  {XK_Return, VK_RETURN},
      {XK_KP_Enter, VK_RETURN},  {XK_Escape, VK_ESCAPE},   {XK_space, VK_SPACE},       {XK_KP_Space, VK_SPACE},
      {XK_Delete, VK_DELETE},    {XK_KP_Delete, VK_DELETE}, {XK_Insert, VK_INSERT},     {XK_KP_Insert, VK_INSERT},
      {XK_Home, VK_HOME},        {XK_KP_Home, VK_HOME},    {XK_End, VK_END},           {XK_KP_End, VK_END},
      {XK_Prior, VK_PRIOR},      {XK_KP_Prior, VK_PRIOR},  {XK_Next, VK_NEXT},         {XK_KP_Next, VK_NEXT},
      {XK_Left, VK_LEFT},        {XK_KP_Left, VK_LEFT},    {XK_Right, VK_RIGHT},       {XK_KP_Right, VK_RIGHT},
      {XK_Up, VK_UP},            {XK_KP_Up, VK_UP},        {XK_Down, VK_DOWN},         {XK_KP_Down, VK_DOWN},
      {XK_Clear, VK_CLEAR},      {XK_KP_Begin, VK_CLEAR},  {XK_Shift_L, VK_SHIFT},     {XK_Shift_R, VK_SHIFT},
      {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},      {XK_Alt_R, VK_MENU},
      {XK_Meta_L, VK_MENU},      {XK_Meta_R, VK_MENU},     {XK_Caps_Lock, VK_CAPITAL}, {XK_Num_Lock, VK_NUMLOCK},
      {XK_Scroll_Lock, VK_SCROLL}, {XK_Pause, VK_PAUSE},   {XK_Print, VK_SNAPSHOT},    {XK_Menu, VK_APPS},
      {XK_Super_L, VK_LWIN},     {XK_Super_R, VK_RWIN},    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
      {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
      {XK_KP_Separator, VK_SEPARATOR},
  };
  for (const Pair& p : kKeys) {
    if (p.symbol == symbol) return p.key;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Reading (mutex held)

void X11::Impl::Push(const Top& top, const Input& input) {
  Inbox& inbox = Inbox_Of(top.thread);
  // Pointer motion is folded: only where the pointer is now matters.
  if (input.kind == Input::kMotion && !inbox.inputs.empty() && inbox.inputs.back().kind == Input::kMotion &&
      inbox.inputs.back().hwnd == input.hwnd) {
    inbox.inputs.back() = input;
  } else {
    inbox.inputs.push_back(input);
  }
  if (top.thread != reader) Wake(inbox);
}

void X11::Impl::Read_Events(DWORD reading_thread) {
  reader = reading_thread;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    // The input method takes the keys it composes (dead keys) and gives the result later.
    if (XFilterEvent(&event, 0)) continue;
    Translate(event);
  }
  reader = 0;
}

void X11::Impl::Translate(XEvent& e) {
  switch (e.type) {
    case SelectionRequest:
      Answer_Selection_Request(e.xselectionrequest);
      return;
    case SelectionClear:
      if (e.xselectionclear.selection == atoms.clipboard) owns_clipboard = false;
      return;
    case MappingNotify:
      XRefreshKeyboardMapping(&e.xmapping);
      return;
    default:
      break;
  }
  Top* top = Find_Window(e.xany.window);
  if (!top) return;
  Input in{};
  in.hwnd = top->hwnd;
  switch (e.type) {
    case MotionNotify:
    case EnterNotify:
      pointer_top = top->hwnd;
      in.kind = Input::kMotion;
      in.window_point = POINT{e.xmotion.x, e.xmotion.y};
      in.root_point = POINT{e.xmotion.x_root, e.xmotion.y_root};
      Push(*top, in);
      return;
    case ButtonPress:
    case ButtonRelease: {
      last_time = e.xbutton.time;
      in.window_point = POINT{e.xbutton.x, e.xbutton.y};
      in.root_point = POINT{e.xbutton.x_root, e.xbutton.y_root};
      in.down = e.type == ButtonPress;
      unsigned b = e.xbutton.button;
      if (b == Button4 || b == Button5) {
        if (!in.down) return;
        in.kind = Input::kWheel;
        in.button = b == Button4 ? 1 : -1;
      } else if (b >= Button1 && b <= Button3) {
        in.kind = Input::kButton;
        in.button = static_cast<int>(b);
      } else {
        return;
      }
      Push(*top, in);
      return;
    }
    case KeyPress:
    case KeyRelease:
      Translate_Key(e, *top);
      return;
    case ConfigureNotify: {
      if (top->popup) return;  // override-redirect windows go only where we put them
      int x = e.xconfigure.x, y = e.xconfigure.y;
      if (!e.xconfigure.send_event) {
        // Relative to a window manager's frame: where it is on the screen counts.
        ::Window child;
        XTranslateCoordinates(display, top->window, root, 0, 0, &x, &y, &child);
      }
      RECT rect{x, y, x + e.xconfigure.width, y + e.xconfigure.height};
      // Answers to our own moves (also ones overtaken by later moves) are no news: taking an
      // old one as the window manager's would move the window back.
      auto same = [&](const RECT& r) { return EqualRect(&r, &rect); };
      auto mine = std::find_if(top->requested.begin(), top->requested.end(), same);
      if (mine != top->requested.end()) {
        top->requested.erase(top->requested.begin(), mine + 1);
        return;
      }
      if (same(top->rect)) return;
      top->rect = rect;
      if (e.xconfigure.width != top->width || e.xconfigure.height != top->height) {
        Resize_Backing(*top, e.xconfigure.width, e.xconfigure.height);
      }
      in.kind = Input::kConfigure;
      in.rect = rect;
      Push(*top, in);
      return;
    }
    case ClientMessage:
      if (e.xclient.message_type == atoms.wm_protocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == atoms.wm_delete_window) {
        in.kind = Input::kClose;
        Push(*top, in);
      }
      return;
    case FocusIn:
    case FocusOut:
      // Focus moving inside the window, or following the pointer over the root, is no change of
      // the active window.
      if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) return;
      if (top->ic) (e.type == FocusIn ? XSetICFocus : XUnsetICFocus)(top->ic);
      in.kind = e.type == FocusIn ? Input::kFocusIn : Input::kFocusOut;
      Push(*top, in);
      return;
    default:
      return;
  }
}

void X11::Impl::Translate_Key(XEvent& e, Top& top) {
  XKeyEvent& k = e.xkey;
  last_time = k.time;
  int keycode = static_cast<int>(k.keycode & 0xFF);
  Input in{};
  in.hwnd = top.hwnd;
  in.kind = Input::kKey;
  if (e.type == KeyRelease) {
    // A held key repeats as releases each followed at once by a press of the same key at the
    // same time: those releases are not passed on, so the window sees repeated key-downs.
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type == KeyPress && next.xkey.keycode == k.keycode && next.xkey.time == k.time) return;
    }
    in.virtual_key = pressed_keys[keycode];
    pressed_keys[keycode] = 0;
    if (in.virtual_key) Push(top, in);
    return;
  }
  char buffer[64];
  KeySym symbol = NoSymbol;
  std::string text;  // Windows-1252
  if (top.ic) {
    Status status = 0;
    int n = Xutf8LookupString(top.ic, &k, buffer, sizeof buffer, &symbol, &status);
    if (status == XLookupChars) symbol = NoSymbol;
    if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
      text = base::Utf8_To_Ansi(std::string_view(buffer, static_cast<size_t>(n)));
    }
  } else {
    int n = XLookupString(&k, buffer, sizeof buffer, &symbol, nullptr);
    for (int i = 0; i < n; ++i) {
      auto c = static_cast<unsigned char>(buffer[i]);
      if (c < 0x80 || c >= 0xA0) text += static_cast<char>(c);  // Latin-1 is Windows-1252 there
    }
  }
  // The window system counts Caps Lock presses; one pressed before the program started (or while
  // another program had the keyboard) is told to it now.
  bool x_caps = k.state & LockMask;
  if (symbol == XK_Caps_Lock) {
    caps_on = !x_caps;
  } else if (x_caps != caps_on) {
    Input caps = in;
    caps.virtual_key = VK_CAPITAL;
    caps.down = true;
    Push(top, caps);
    caps.down = false;
    Push(top, caps);
    caps_on = x_caps;
  }
  in.down = true;
  in.virtual_key = Virtual_Key_Of_Symbol(symbol);
  bool ctrl_alt = k.state & (ControlMask | Mod1Mask);
  bool shift = k.state & ShiftMask;
  int key = 0;
  bool needs_shift = false;
  if (!in.virtual_key && ctrl_alt) {
    // Shortcuts go by the key's own character (Ctrl+C is C whatever Shift says).
    KeySym base_symbol = XLookupKeysym(&k, 0);
    if (base_symbol >= 0x20 && base_symbol < 0x7F) {
      char c = static_cast<char>(base_symbol);
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (win::Key_For_Char(c, &key, &needs_shift)) in.virtual_key = key;
    }
  }
  if (!in.virtual_key && !ctrl_alt && !text.empty()) {
    // A character the window system types from a key of its own (same key, same Shift) comes as
    // that key; any other (another layout, a composed or accented letter) as a bare character.
    char c = text[0];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool effective_shift = shift != (letter && x_caps);
    if (text.size() == 1 && win::Key_For_Char(c, &key, &needs_shift) && needs_shift == effective_shift) {
      in.virtual_key = key;
    } else {
      Input ch = in;
      ch.kind = Input::kChar;
      for (char t : text) {
        ch.ch = t;
        Push(top, ch);
      }
      return;
    }
  }
  if (!in.virtual_key) return;
  pressed_keys[keycode] = in.virtual_key;
  Push(top, in);
}

// ---------------------------------------------------------------------------------------------
// Moves and sizes by the caption and frame

namespace {

bool Is_Move_Size(LRESULT hit) {
  return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT);
}

// _NET_WM_MOVERESIZE's direction for a hit-test code.
long Direction_Of(LRESULT hit) {
  switch (hit) {
    case HTTOPLEFT: return 0;
    case HTTOP: return 1;
    case HTTOPRIGHT: return 2;
    case HTRIGHT: return 3;
    case HTBOTTOMRIGHT: return 4;
    case HTBOTTOM: return 5;
    case HTBOTTOMLEFT: return 6;
    case HTLEFT: return 7;
    default: return 8;  // move
  }
}

RECT Dragged_Rect(const Drag& drag, POINT now) {
  int dx = now.x - drag.start.x, dy = now.y - drag.start.y;
  RECT r = drag.start_rect;
  constexpr int kMin = 32;
  switch (drag.hit) {
    case HTCAPTION:
      OffsetRect(&r, dx, dy);
      return r;
    case HTLEFT: case HTTOPLEFT: case HTBOTTOMLEFT:
      r.left = std::min(r.left + dx, r.right - kMin);
      break;
    case HTRIGHT: case HTTOPRIGHT: case HTBOTTOMRIGHT:
      r.right = std::max(r.right + dx, r.left + kMin);
      break;
    default:
      break;
  }
  switch (drag.hit) {
    case HTTOP: case HTTOPLEFT: case HTTOPRIGHT:
      r.top = std::min(r.top + dy, r.bottom - kMin);
      break;
    case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
      r.bottom = std::max(r.bottom + dy, r.top + kMin);
      break;
    default:
      break;
  }
  return r;
}

void Move_To(HWND hwnd, const RECT& r) {
  SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT Screen_Point(HWND hwnd, POINT window_point) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{r.left + window_point.x, r.top + window_point.y};
}

win::Mouse_Button Button_Of(int x_button) {
  return x_button == 1 ? win::Mouse_Button::kLeft : x_button == 2 ? win::Mouse_Button::kMiddle : win::Mouse_Button::kRight;
}

// The window that takes activation for `hwnd`: itself, or, while it is disabled by a modal
// window it owns, that window.
HWND Activation_Target(HWND hwnd) {
  if (IsWindowEnabled(hwnd)) return hwnd;
  for (HWND top : win::Top_Level_Windows()) {
    if (GetWindow(top, GW_OWNER) == hwnd && IsWindowVisible(top) && IsWindowEnabled(top)) return top;
  }
  return hwnd;
}

}  // namespace

bool X11::Impl::Wm_Supports(Atom atom) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, root, atoms.net_supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* list = reinterpret_cast<const Atom*>(data);
      found = std::find(list, list + count, atom) != list + count;
    }
    XFree(data);
  }
  return found;
}

void X11::Impl::Start_Wm_Move_Resize(Top& top, POINT root_point, LRESULT hit) {
  // The window manager takes the pointer over: our own grab of the press must go first.
  XUngrabPointer(display, CurrentTime);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = top.window;
  e.xclient.message_type = atoms.net_wm_moveresize;
  e.xclient.format = 32;
  e.xclient.data.l[0] = root_point.x;
  e.xclient.data.l[1] = root_point.y;
  e.xclient.data.l[2] = Direction_Of(hit);
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // a normal program asks
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display);
}

// ---------------------------------------------------------------------------------------------
// Applying (owner thread, no lock)

void Apply(X11::Impl& impl, const Input& in);
void Press(X11::Impl& impl, const Input& in);

void X11::Descriptor_Ready(int) {
  std::deque<Input> mine;
  {
    Locked lock(*impl_);
    DWORD me = win::Current_Thread_Id();
    Impl::Inbox& inbox = impl_->Inbox_Of(me);
    uint64_t count;
    if (read(inbox.wake_fd, &count, sizeof count) < 0) count = 0;
    impl_->Read_Events(me);
    mine.swap(inbox.inputs);
  }
  for (const Input& in : mine) Apply(*impl_, in);
}

void Apply(X11::Impl& impl, const Input& in) {
  if (!IsWindow(in.hwnd)) return;
  switch (in.kind) {
    case Input::kMotion: {
      std::optional<Drag> drag;
      {
        Locked lock(impl);
        if (impl.drag && impl.drag->hwnd == in.hwnd) drag = impl.drag;
      }
      if (drag) {
        Move_To(in.hwnd, Dragged_Rect(*drag, in.root_point));
      } else {
        win::Inject_Mouse_Move(Screen_Point(in.hwnd, in.window_point));
      }
      return;
    }
    case Input::kButton:
      if (in.down) {
        Press(impl, in);
      } else {
        std::optional<Drag> drag;
        {
          Locked lock(impl);
          drag.swap(impl.drag);
        }
        if (!drag) win::Inject_Mouse_Button(Button_Of(in.button), false, Screen_Point(in.hwnd, in.window_point));
      }
      return;
    case Input::kWheel:
      win::Inject_Mouse_Wheel(in.button * WHEEL_DELTA, Screen_Point(in.hwnd, in.window_point));
      return;
    case Input::kKey:
      win::Inject_Key(in.virtual_key, in.down);
      return;
    case Input::kChar:
      win::Inject_Char(in.ch);
      return;
    case Input::kClose:
      PostMessage(in.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case Input::kConfigure: {
      RECT now{};
      GetWindowRect(in.hwnd, &now);
      if (!EqualRect(&now, &in.rect)) Move_To(in.hwnd, in.rect);
      return;
    }
    case Input::kFocusIn: {
      HWND target = Activation_Target(in.hwnd);
      if (GetActiveWindow() != target) SetActiveWindow(target);
      return;
    }
    case Input::kFocusOut:
      if (GetActiveWindow() == in.hwnd) SetActiveWindow(nullptr);
      return;
  }
}

// A press of the left button on a caption or frame (as the window's WM_NCHITTEST says) is a
// click there (activation), then a move or size by the window manager, or by us without one.
void Press(X11::Impl& impl, const Input& in) {
  POINT screen = Screen_Point(in.hwnd, in.window_point);
  win::Mouse_Button button = Button_Of(in.button);
  LRESULT hit = in.button == 1 ? SendMessage(in.hwnd, WM_NCHITTEST, 0,
                                             MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)))
                               : HTCLIENT;
  bool popup;
  {
    Locked lock(impl);
    Top* top = impl.Find(in.hwnd);
    popup = !top || top->popup;
  }
  win::Inject_Mouse_Button(button, true, screen);
  if (popup || !Is_Move_Size(hit) || IsZoomed(in.hwnd)) return;
  win::Inject_Mouse_Button(button, false, screen);
  RECT rect{};
  GetWindowRect(in.hwnd, &rect);
  Locked lock(impl);
  Top* top = impl.Find(in.hwnd);
  if (!top) return;
  if (impl.Wm_Supports(impl.atoms.net_wm_moveresize)) {
    impl.Start_Wm_Move_Resize(*top, in.root_point, hit);
  } else {
    impl.drag = Drag{in.hwnd, hit, in.root_point, rect};
  }
}

}  // namespace present
