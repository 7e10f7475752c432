// Window classes and windows: creation and destruction, relations, geometry, showing, enabling,
// text, window data and the default window procedure.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "internal.h"
#include "menu_internal.h"

namespace win::detail {

State& St() {
  // Never destroyed: threads may still run window code while the process exits.
  static State* state = new State;
  return *state;
}

HWND Desktop_Handle() {
  return To_Hwnd(0x10);
}

Window* Find(HWND hwnd) {
  auto& windows = St().windows;
  auto it = windows.find(From_Hwnd(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

bool Is_Child_Window(const Window* w) {
  return w->parent != nullptr;
}

Window* Root(Window* w) {
  while (w && w->parent) w = Find(w->parent);
  return w;
}

bool Is_Visible_Chain(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE) || w->message_only) return false;
    if (!w->parent) return true;
    w = Find(w->parent);
  }
  return false;
}

bool Is_Descendant(HWND ancestor, HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr) {
    if (w->handle == ancestor) return true;
  }
  return false;
}

POINT Client_Origin_Screen(const Window* w) {
  // The origin of the coordinates w's rectangles are given in.
  POINT origin{0, 0};
  for (Window* p = w->parent ? Find(w->parent) : nullptr; p; p = p->parent ? Find(p->parent) : nullptr) {
    origin.x += p->client.left;
    origin.y += p->client.top;
  }
  return origin;
}

RECT Window_Rect_Screen(const Window* w) {
  RECT r = w->rect;
  POINT o = Client_Origin_Screen(w);
  OffsetRect(&r, o.x, o.y);
  return r;
}

RECT Client_Rect_Screen(const Window* w) {
  RECT r = w->client;
  POINT o = Client_Origin_Screen(w);
  OffsetRect(&r, o.x, o.y);
  return r;
}

RECT Frame_Insets(DWORD style, DWORD ex_style, bool has_menu, bool with_scroll_bars) {
  int border = 0;
  if (style & WS_THICKFRAME) {
    border = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    border = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    border = GetSystemMetrics(SM_CXBORDER);
  }
  RECT in{border, border, border, border};
  if ((style & WS_CAPTION) == WS_CAPTION) {
    in.top += GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (has_menu) in.top += GetSystemMetrics(SM_CYMENU);
  int edge = 0;
  if (ex_style & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  in.left += edge, in.top += edge, in.right += edge, in.bottom += edge;
  if (with_scroll_bars) {
    if (style & WS_VSCROLL) in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) in.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return in;
}

namespace {

std::shared_ptr<WindowClass> Find_Class(LPCSTR name) {
  for (auto& c : St().classes) {
    if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                             : strcasecmp(c->name.c_str(), name) == 0) {
      return c;
    }
  }
  return nullptr;
}

HWND Make_Handle() {
  auto pid = static_cast<uintptr_t>(getpid());
  return To_Hwnd((pid << 32) | St().next_serial++);
}

std::vector<HWND>& Sibling_List(Window* w) {
  if (w->parent) return Find(w->parent)->children;
  return St().top_levels;
}

void Unlink(Window* w) {
  auto& list = Sibling_List(w);
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

// Places w in its sibling list: at the top, the bottom, or below `after`.
void Link(Window* w, HWND after) {
  auto& list = Sibling_List(w);
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
  if (w->message_only) return;
  auto is_topmost = [](HWND h) {
    Window* s = Find(h);
    return s && !s->parent && (s->ex_style & WS_EX_TOPMOST);
  };
  if (after == HWND_BOTTOM) {
    list.push_back(w->handle);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    auto it = list.begin();
    if (!w->parent && !(w->ex_style & WS_EX_TOPMOST)) {
      while (it != list.end() && is_topmost(*it)) ++it;
    }
    list.insert(it, w->handle);
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    list.insert(it == list.end() ? list.begin() : it + 1, w->handle);
  }
}

void Resize_Surface(Window* w) {
  if (w->parent) {
    w->surface.reset();
    return;
  }
  Ensure_Surface(w);
}

void Apply_Client(HWND hwnd) {
  RECT r;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    r = w->rect;
  }
  SendMessage(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
  Lock lock(St().mutex);
  if (Window* w = Find(hwnd)) {
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    w->client = r;
  }
}

LPARAM Client_Size_Param(Window* w) {
  return MAKELPARAM(static_cast<WORD>(Width(w->client)), static_cast<WORD>(Height(w->client)));
}

LPARAM Client_Origin_Param(Window* w) {
  return MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top));
}

void Destroy_Tree(HWND hwnd) {
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    children = w->children;
  }
  for (HWND child : children) {
    {
      Lock lock(St().mutex);
      Window* c = Find(child);
      if (!c || c->destroying) continue;
      c->destroying = true;
    }
    Destroy_Tree(child);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return;
  Remove_Timers(w);
  Forget_Window_Input(hwnd);
  Forget_Window_Menus(hwnd, w->parent ? nullptr : w->menu);
  // Children a WM_NCDESTROY handler may have added are dropped with their parent.
  for (HWND child : std::vector<HWND>(w->children)) {
    if (Window* c = Find(child)) {
      Remove_Timers(c);
      Forget_Window_Input(child);
      St().windows.erase(From_Hwnd(child));
    }
  }
  Unlink(w);
  St().windows.erase(From_Hwnd(hwnd));
}

}  // namespace

void Remove_Silently(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  for (HWND child : std::vector<HWND>(w->children)) Remove_Silently(child);
  if (w->style & WS_VISIBLE) Invalidate_Parent_Area(w);
  Forget_Window_Input(hwnd);
  Forget_Window_Menus(hwnd, w->parent ? nullptr : w->menu);
  Unlink(w);
  St().windows.erase(From_Hwnd(hwnd));
}

LRESULT Call_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  return proc ? proc(hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace win::detail

using namespace win::detail;

// ---------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
  if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName) return 0;
  Lock lock(St().mutex);
  if (Find_Class(wc->lpszClassName)) return 0;
  auto c = std::make_shared<WindowClass>();
  c->name = wc->lpszClassName;
  c->atom = St().next_atom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->class_extra = std::max(0, wc->cbClsExtra);
  c->window_extra = std::max(0, wc->cbWndExtra);
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->small_icon = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) {
    c->menu_name = wc->lpszMenuName;
    c->menu_id = c->menu_name.c_str();
  } else {
    c->menu_id = wc->lpszMenuName;
  }
  St().classes.push_back(c);
  return c->atom;
}

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc) return 0;
  WNDCLASSEX ex{sizeof(WNDCLASSEX), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra,    wc->hInstance,
                wc->hIcon,          wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassEx(&ex);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
  Lock lock(St().mutex);
  auto c = Find_Class(class_name);
  if (!c) return FALSE;
  for (auto& [handle, w] : St().windows) {
    if (w->cls == c) return FALSE;  // still in use
  }
  auto& classes = St().classes;
  classes.erase(std::remove(classes.begin(), classes.end(), c), classes.end());
  return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE, LPCSTR class_name, WNDCLASSEX* wc) {
  if (!wc) return FALSE;
  Lock lock(St().mutex);
  auto c = Find_Class(class_name);
  if (!c) return FALSE;
  *wc =
      WNDCLASSEX{sizeof(WNDCLASSEX), c->style,      c->proc,    c->class_extra,  c->window_extra, c->instance, c->icon,
                 c->cursor,          c->background, c->menu_id, c->name.c_str(), c->small_icon};
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc) {
  WNDCLASSEX ex;
  if (!wc || !GetClassInfoEx(instance, class_name, &ex)) return FALSE;
  *wc = WNDCLASS{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                 ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), max_count - 1);
  memcpy(buffer, w->cls->name.data(), n);
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c.small_icon);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCLP_MENUNAME:
      return reinterpret_cast<ULONG_PTR>(c.menu_id);
    case GCL_STYLE:
      return c.style;
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.class_extra);
    case GCW_ATOM:
      return c.atom;
    default:
      return 0;
  }
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  ULONG_PTR old = GetClassLongPtr(hwnd, index);
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND:
      c.background = reinterpret_cast<HBRUSH>(value);
      break;
    case GCLP_HCURSOR:
      c.cursor = reinterpret_cast<HCURSOR>(value);
      break;
    case GCLP_HICON:
      c.icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_HICONSM:
      c.small_icon = reinterpret_cast<HICON>(value);
      break;
    case GCLP_WNDPROC:
      c.proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GCL_STYLE:
      c.style = static_cast<UINT>(value);
      break;
    default:
      return 0;
  }
  return old;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param) {
  HWND hwnd;
  CREATESTRUCT cs{};
  {
    Lock lock(St().mutex);
    auto cls = Find_Class(class_name);
    if (!cls) return nullptr;
    bool message_only = parent == HWND_MESSAGE;
    if (message_only || parent == Desktop_Handle()) parent = nullptr;
    Window* parent_window = parent ? Find(parent) : nullptr;
    if (parent && !parent_window) return nullptr;
    if ((style & WS_CHILD) && !parent_window) return nullptr;
    auto w = std::make_unique<Window>();
    hwnd = Make_Handle();
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->instance = instance;
    w->message_only = message_only;
    w->queue = Current_Queue();
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = reinterpret_cast<UINT_PTR>(menu_or_id);
    } else {
      w->owner = parent_window ? Root(parent_window)->handle : nullptr;
      w->menu = menu_or_id;
    }
    if (x == CW_USEDEFAULT) x = y = 40;
    if (width == CW_USEDEFAULT) {
      width = std::min(640, St().screen_width);
      height = std::min(480, St().screen_height);
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->client = w->rect;
    w->normal_rect = w->rect;
    Window* raw = w.get();
    St().windows.emplace(From_Hwnd(hwnd), std::move(w));
    // Children start at the bottom of their siblings (creation order is tab order), top-level
    // windows at the top.
    Link(raw, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    cs = CREATESTRUCT{param,
                      instance,
                      menu_or_id,
                      parent,
                      raw->rect.bottom - raw->rect.top,
                      raw->rect.right - raw->rect.left,
                      raw->rect.top,
                      raw->rect.left,
                      static_cast<LONG>(style),
                      window_name,
                      class_name,
                      ex_style};
  }
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  Apply_Client(hwnd);
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  LPARAM size, origin;
  HWND notify_parent = nullptr;
  UINT_PTR id;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return nullptr;
    size = Client_Size_Param(w);
    origin = Client_Origin_Param(w);
    if (w->parent && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) notify_parent = w->parent;
    id = w->id;
  }
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, size);
  SendMessage(hwnd, WM_MOVE, 0, origin);
  if (notify_parent) {
    SendMessage(notify_parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(id)),
                reinterpret_cast<LPARAM>(hwnd));
  }
  if (!IsWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  std::vector<HWND> owned;
  HWND notify_parent = nullptr;
  UINT_PTR id = 0;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || w->destroying) return w ? TRUE : FALSE;
    w->destroying = true;
    if (!w->parent) {
      for (HWND top : St().top_levels) {
        if (Window* t = Find(top); t && t->owner == hwnd) owned.push_back(top);
      }
    }
    if (w->parent && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) notify_parent = w->parent;
    id = w->id;
  }
  for (HWND o : owned) DestroyWindow(o);
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return TRUE;
    if (w->style & WS_VISIBLE) {
      Invalidate_Parent_Area(w);
      w->style &= ~WS_VISIBLE;
    }
  }
  if (notify_parent) {
    SendMessage(notify_parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(id)),
                reinterpret_cast<LPARAM>(hwnd));
  }
  // Capture, focus and activation leave the window before it hears WM_DESTROY.
  HWND capture, focus, active, parent, owner;
  {
    Lock lock(St().mutex);
    capture = St().capture;
    focus = St().focus;
    active = St().active;
    Window* w = Find(hwnd);
    parent = w ? w->parent : nullptr;
    owner = w ? w->owner : nullptr;
    if (capture && !Is_Descendant(hwnd, capture)) capture = nullptr;
    if (focus && !Is_Descendant(hwnd, focus)) focus = nullptr;
  }
  if (capture) ReleaseCapture();
  if (focus) SetFocus(parent);
  if (active == hwnd) {
    HWND next = nullptr;
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) next = owner;
    Set_Active(next, false);
  }
  Destroy_Tree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  if (!win::Is_Local_Handle(hwnd)) {
    Lock lock(St().mutex);
    return St().foreign ? St().foreign->Is_Window(hwnd) : FALSE;
  }
  if (hwnd == Desktop_Handle()) return TRUE;
  Lock lock(St().mutex);
  return Find(hwnd) != nullptr;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// ---------------------------------------------------------------------------------------------
// Window data

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_ID:
      return static_cast<LONG_PTR>(w->parent ? w->id : reinterpret_cast<UINT_PTR>(w->menu));
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<int32_t>(w->style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<int32_t>(w->ex_style));
    case GWLP_USERDATA:
      return w->user_data;
    default:
      if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
      LONG_PTR value;
      memcpy(&value, w->extra.data() + index, sizeof value);
      return value;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    STYLESTRUCT ss;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      ss.styleOld = index == GWL_STYLE ? w->style : w->ex_style;
    }
    ss.styleNew = static_cast<DWORD>(value);
    SendMessage(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      (index == GWL_STYLE ? w->style : w->ex_style) = ss.styleNew;
    }
    SendMessage(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return static_cast<LONG_PTR>(static_cast<int32_t>(ss.styleOld));
  }
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_HINSTANCE:
      w->instance = reinterpret_cast<HINSTANCE>(value);
      break;
    case GWLP_HWNDPARENT:
      if (!w->parent) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID:
      if (w->parent) {
        w->id = static_cast<UINT_PTR>(value);
      } else {
        w->menu = reinterpret_cast<HMENU>(value);
      }
      break;
    case GWLP_USERDATA:
      w->user_data = value;
      break;
    default:
      if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) return 0;
      memcpy(w->extra.data() + index, &value, sizeof value);
  }
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  if (index >= 0) {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
    LONG value;
    memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
  }
  return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) return 0;
    LONG old;
    memcpy(&old, w->extra.data() + index, sizeof old);
    memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  if (!name) return FALSE;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  w->props[name] = data;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  if (!name) return nullptr;
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key(name);
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  Lock lock(St().mutex);
  auto& names = St().registered_messages;
  if (auto it = names.find(key); it != names.end()) return it->second;
  // FNV-1a of the upper-case name: the same in every process without shared state.
  uint32_t hash = 2166136261u;
  for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
  UINT number = 0xC000 + hash % 0x4000;
  // Two names meeting on one number within a process take the next free one.
  while (St().registered_numbers.count(number)) number = 0xC000 + (number - 0xC000 + 1) % 0x4000;
  names[key] = number;
  St().registered_numbers[number] = key;
  return number;
}

// ---------------------------------------------------------------------------------------------
// Relations

HWND GetDesktopWindow() {
  return Desktop_Handle();
}

HWND GetParent(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent ? w->parent : Desktop_Handle();
    case GA_ROOT:
      return Root(w)->handle;
    case GA_ROOTOWNER: {
      Window* r = Root(w);
      while (r->owner && Find(r->owner)) r = Root(Find(r->owner));
      return r->handle;
    }
    default:
      return nullptr;
  }
}

HWND SetParent(HWND child, HWND new_parent) {
  Lock lock(St().mutex);
  Window* w = Find(child);
  if (new_parent == Desktop_Handle()) new_parent = nullptr;
  Window* p = new_parent ? Find(new_parent) : nullptr;
  if (!w || (new_parent && !p) || (p && Is_Descendant(child, new_parent))) return nullptr;
  HWND old = w->parent ? w->parent : Desktop_Handle();
  bool visible = w->style & WS_VISIBLE;
  if (visible) Invalidate_Parent_Area(w);
  Unlink(w);
  w->parent = new_parent;
  Link(w, HWND_TOP);
  Resize_Surface(w);
  if (visible) Invalidate(w, nullptr, true, true, true);
  return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  return w && w->parent && Is_Descendant(parent, w->parent);
}

HWND GetWindow(HWND hwnd, UINT command) {
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) {
    return command == GW_CHILD && !St().top_levels.empty() ? St().top_levels.front() : nullptr;
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (command == GW_OWNER) return w->owner;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (command == GW_ENABLEDPOPUP) return nullptr;
  auto& list = Sibling_List(w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return nullptr;
  switch (command) {
    case GW_HWNDFIRST:
      return list.front();
    case GW_HWNDLAST:
      return list.back();
    case GW_HWNDNEXT:
      return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == list.begin() ? nullptr : *(it - 1);
    default:
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  return GetWindow(hwnd ? hwnd : Desktop_Handle(), GW_CHILD);
}

int GetDlgCtrlID(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  Lock lock(St().mutex);
  Window* w = Find(dialog);
  if (!w) return nullptr;
  for (HWND c : w->children) {
    if (static_cast<int>(Find(c)->id) == id) return c;
  }
  return nullptr;
}

namespace {

void Collect_Descendants(Window* w, std::vector<HWND>* out) {
  for (HWND c : w->children) {
    out->push_back(c);
    Collect_Descendants(Find(c), out);
  }
}

}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam) {
  std::vector<HWND> all;
  {
    Lock lock(St().mutex);
    if (parent == nullptr || parent == Desktop_Handle()) {
      lock.unlock();
      return EnumWindows(proc, lparam);
    }
    Window* w = Find(parent);
    if (!w) return FALSE;
    Collect_Descendants(w, &all);
  }
  for (HWND h : all) {
    if (IsWindow(h) && !proc(h, lparam)) break;
  }
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lparam) {
  std::vector<HWND> tops;
  {
    Lock lock(St().mutex);
    tops = St().top_levels;
  }
  for (HWND h : tops) {
    if (IsWindow(h) && !proc(h, lparam)) break;
  }
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM lparam) {
  std::vector<HWND> tops;
  {
    Lock lock(St().mutex);
    for (HWND h : St().top_levels) {
      if (Find(h)->queue->thread_id == thread_id) tops.push_back(h);
    }
  }
  for (HWND h : tops) {
    if (IsWindow(h) && !proc(h, lparam)) break;
  }
  return TRUE;
}

HWND FindWindowEx(HWND parent, HWND child_after, LPCSTR class_name, LPCSTR window_name) {
  Lock lock(St().mutex);
  std::vector<HWND>* list = &St().top_levels;
  if (parent && parent != Desktop_Handle()) {
    Window* p = Find(parent);
    if (!p) return nullptr;
    list = &p->children;
  }
  auto it = list->begin();
  if (child_after) {
    it = std::find(list->begin(), list->end(), child_after);
    if (it == list->end()) return nullptr;
    ++it;
  }
  auto cls = class_name ? Find_Class(class_name) : nullptr;
  if (class_name && !cls) return nullptr;
  for (; it != list->end(); ++it) {
    Window* w = Find(*it);
    if (cls && w->cls != cls) continue;
    if (window_name && w->text != window_name) continue;
    return *it;
  }
  return nullptr;
}

HWND FindWindow(LPCSTR class_name, LPCSTR window_name) {
  return FindWindowEx(nullptr, nullptr, class_name, window_name);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  if (!win::Is_Local_Handle(hwnd)) {
    // Another process's window: its process is in the handle, its thread is not known here.
    if (process_id) *process_id = IsWindow(hwnd) ? win::Process_Of_Window(hwnd) : 0;
    return 0;
  }
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return 0;
  if (process_id) *process_id = static_cast<DWORD>(getpid());
  return w->queue->thread_id;
}

// ---------------------------------------------------------------------------------------------
// Text

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int max_count) {
  if (!buffer || max_count <= 0) return 0;
  buffer[0] = 0;
  bool own_thread;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    own_thread = w->queue == Current_Queue();
    if (!own_thread) {
      // Another thread's window: its stored text, without waiting for that thread.
      int n = std::min<int>(static_cast<int>(w->text.size()), max_count - 1);
      memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return n;
    }
  }
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    if (w->queue != Current_Queue()) return static_cast<int>(w->text.size());
  }
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Geometry

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) return SetRect(rect, 0, 0, St().screen_width, St().screen_height);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  *rect = Window_Rect_Screen(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!rect) return FALSE;
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) return SetRect(rect, 0, 0, St().screen_width, St().screen_height);
  Window* w = Find(hwnd);
  if (!w) return FALSE;
  return SetRect(rect, 0, 0, Width(w->client), Height(w->client));
}

namespace {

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
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) points[i].x += dx, points[i].y += dy;
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  RECT in = Frame_Insets(style, ex_style, menu, false);
  rect->left -= in.left, rect->top -= in.top, rect->right += in.right, rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    if (flags & SWP_NOMOVE) pos.x = w->rect.left, pos.y = w->rect.top;
    if (flags & SWP_NOSIZE) pos.cx = Width(w->rect), pos.cy = Height(w->rect);
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  flags = pos.flags;
  RECT old_client;
  bool moved, sized, shown = false, hidden = false, activate = false;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RECT target{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    moved = target.left != w->rect.left || target.top != w->rect.top;
    sized = Width(target) != Width(w->rect) || Height(target) != Height(w->rect);
    bool visible = w->style & WS_VISIBLE;
    if ((flags & SWP_SHOWWINDOW) && !visible) shown = true;
    if ((flags & SWP_HIDEWINDOW) && visible) hidden = true;
    bool redraw = !(flags & SWP_NOREDRAW);
    if (redraw && visible && (moved || sized || hidden || !(flags & SWP_NOZORDER))) Invalidate_Parent_Area(w);
    w->rect = target;
    if (!(flags & SWP_NOZORDER) && pos.hwndInsertAfter != hwnd) {
      if (!w->parent && pos.hwndInsertAfter == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
      if (!w->parent && pos.hwndInsertAfter == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
      Link(w, pos.hwndInsertAfter);
    }
    if (shown) w->style |= WS_VISIBLE;
    if (hidden) w->style &= ~WS_VISIBLE;
    old_client = w->client;
  }
  if (moved || sized || (flags & SWP_FRAMECHANGED)) Apply_Client(hwnd);
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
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
    if (!client_moved) pos.flags |= SWP_NOMOVE;
    if (!client_sized && !sized) pos.flags |= SWP_NOSIZE;
    pos.x = w->rect.left, pos.y = w->rect.top, pos.cx = Width(w->rect), pos.cy = Height(w->rect);
    activate = !(flags & SWP_NOACTIVATE) && !w->parent && !w->message_only && (w->style & WS_VISIBLE);
  }
  SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Without SWP_NOACTIVATE a shown top-level window becomes the active one.
  if (activate && IsWindow(hwnd)) Set_Active(hwnd, false);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL ShowWindow(HWND hwnd, int command) {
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
    was_visible = w->style & WS_VISIBLE;
    child = w->parent != nullptr;
    state = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  }
  bool show = command != SW_HIDE;
  bool activate = !child && show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                  command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  // Minimised and maximised states change the size; the normal rectangle is kept for restoring.
  DWORD new_state = state;
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
    new_state = WS_MINIMIZE;
  } else if (command == SW_SHOWMAXIMIZED) {
    new_state = WS_MAXIMIZE;
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL) {
    new_state = 0;
  }
  if (show != was_visible) SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (new_state != state) {
    RECT target;
    {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return was_visible;
      if (!state) w->normal_rect = w->rect;
      w->style = (w->style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | new_state;
      if (new_state == WS_MAXIMIZE) {
        if (w->parent) {
          Window* p = Find(w->parent);
          target = RECT{0, 0, Width(p->client), Height(p->client)};
        } else {
          target = RECT{0, 0, St().screen_width, St().screen_height};
        }
      } else if (new_state == WS_MINIMIZE) {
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
      active = St().active;
      if (Window* w = Find(hwnd)) owner = w->owner;
    }
    if (active == hwnd) Set_Active(owner && IsWindowVisible(owner) ? owner : nullptr, false);
  }
  return was_visible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) return TRUE;
  Window* w = Find(hwnd);
  return w && Is_Visible_Chain(w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    was_disabled = w->style & WS_DISABLED;
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
    }
  }
  if (!enable) {
    HWND focus = GetFocus();
    if (focus == hwnd) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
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
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal_rect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement || !IsWindow(hwnd)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  ShowWindow(hwnd, SW_RESTORE);
  SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
  if (placement->showCmd != SW_SHOWNORMAL && placement->showCmd != SW_RESTORE) {
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The default window procedure

namespace {
thread_local HWND t_close_pressed = nullptr;
}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT result; Menu_Default_Proc(hwnd, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Lock lock(St().mutex);
        if (Window* w = Find(hwnd)) w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      if (!r) return 0;
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      RECT in = Frame_Insets(w->style, w->ex_style, !w->parent && w->menu, true);
      r->left += in.left, r->top += in.top, r->right -= in.right, r->bottom -= in.bottom;
      r->right = std::max(r->left, r->right);
      r->bottom = std::max(r->top, r->bottom);
      return 0;
    }
    case WM_SETTEXT: {
      bool caption;
      {
        Lock lock(St().mutex);
        Window* w = Find(hwnd);
        if (!w) return FALSE;
        w->text = lparam ? reinterpret_cast<LPCSTR>(lparam) : "";
        caption = (w->style & WS_CAPTION) == WS_CAPTION;
      }
      if (caption) Invalidate_Frame(hwnd);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPSTR>(lparam);
      if (!buffer || wparam == 0) return 0;
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      if (!w) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wparam) - 1);
      memcpy(buffer, w->text.data(), n);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      Lock lock(St().mutex);
      Window* w = Find(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      return Default_Nc_Paint(hwnd);
    case WM_ERASEBKGND:
      return Default_Erase(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_NCACTIVATE:
      Invalidate_Frame(hwnd);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) {
        HWND focus = GetFocus();
        if (!focus || !(focus == hwnd || IsChild(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_NCHITTEST:
      return Default_Nc_Hit_Test(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_SETCURSOR: {
      HWND parent = GetParent(hwnd);
      if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) &&
          SendMessage(parent, WM_SETCURSOR, wparam, lparam)) {
        return TRUE;
      }
      auto hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      if (hit == HTCLIENT) {
        auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR));
        if (cursor) {
          SetCursor(cursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return FALSE;
    }
    case WM_MOUSEACTIVATE: {
      HWND parent = GetParent(hwnd);
      if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) {
        LRESULT r = SendMessage(parent, WM_MOUSEACTIVATE, wparam, lparam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
      LPARAM size, origin;
      WPARAM kind;
      {
        Lock lock(St().mutex);
        Window* w = Find(hwnd);
        if (!w || !pos) return 0;
        size = Client_Size_Param(w);
        origin = Client_Origin_Param(w);
        kind = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
      }
      if (!(pos->flags & SWP_NOSIZE)) SendMessage(hwnd, WM_SIZE, kind, size);
      if (!(pos->flags & SWP_NOMOVE)) SendMessage(hwnd, WM_MOVE, 0, origin);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_CLOSE:
          SendMessage(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
      // The close box acts when the button is released over it.
      t_close_pressed = wparam == static_cast<WPARAM>(HTCLOSE) ? hwnd : nullptr;
      return 0;
    case WM_NCLBUTTONUP: {
      bool close = wparam == static_cast<WPARAM>(HTCLOSE) && t_close_pressed == hwnd;
      t_close_pressed = nullptr;
      if (close) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lparam);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SETREDRAW:
      if (wparam) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Handles of other processes

namespace win {

void Set_Foreign_Windows(ForeignWindows* foreign) {
  Lock lock(St().mutex);
  St().foreign = foreign;
}

DWORD Process_Of_Window(HWND window) {
  if (window == Desktop_Handle()) return static_cast<DWORD>(getpid());
  return static_cast<DWORD>(From_Hwnd(window) >> 32);
}

bool Is_Local_Handle(HWND window) {
  uintptr_t value = From_Hwnd(window);
  return (value >> 32) == 0 || (value >> 32) == static_cast<uintptr_t>(getpid());
}

DWORD Current_Process_Id() {
  return static_cast<DWORD>(getpid());
}

std::vector<HWND> Top_Level_Windows() {
  Lock lock(St().mutex);
  return St().top_levels;
}

}  // namespace win
