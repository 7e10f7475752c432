// Windows: the tree of windows and its lookups, creation and destruction, relations between
// windows, and handles of other processes.

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "internal.h"
#include "menu_internal.h"

namespace win::detail {

// The parts are never destroyed: threads may still run window code while the process exits.
State& St() {
  static State* state = new State;
  return *state;
}

Input& In() {
  static Input* input = new Input;
  return *input;
}

Screen& Scr() {
  static Screen* screen = new Screen;
  return *screen;
}

QueueTable& Queues() {
  static QueueTable* table = new QueueTable;
  return *table;
}

POINT Cursor_Pos() {
  return With_Input([](Input& in) { return in.cursor_pos; });
}

HWND Desktop_Handle() {
  // The upper 32 bits of this value are zero, so Is_Local_Handle treats it as a handle of this
  // process. Find never returns a Window for it, so functions that take the desktop handle check
  // for it before calling Find.
  return To_Hwnd(0x10);
}

// Looks the window up by the integer form of its handle and returns null for any handle not in
// St().windows. The pointer belongs to the map entry and is valid only until that entry is erased.
Window* Find(HWND hwnd) {
  auto& windows = St().windows;
  auto it = windows.find(From_Hwnd(hwnd));
  return it == windows.end() ? nullptr : it->second.get();
}

bool Is_Child_Window(const Window* w) {
  return w->parent != nullptr;
}

// Climbs parent links to the window that has no parent. If a parent handle no longer resolves, the
// walk ends on null and Root returns null.
Window* Root(Window* w) {
  while (w && w->parent) w = Find(w->parent);
  return w;
}

// True only when w and each ancestor up to its top-level window have WS_VISIBLE and none is
// message-only. A parent handle that no longer resolves ends the loop with false.
bool Is_Visible_Chain(const Window* w) {
  while (w) {
    if (!(w->style & WS_VISIBLE) || w->message_only) return false;
    if (!w->parent) return true;
    w = Find(w->parent);
  }
  return false;
}

// The first step tests hwnd itself, so a window counts as its own descendant: Is_Descendant(h, h)
// is true.
bool Is_Descendant(HWND ancestor, HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr) {
    if (w->handle == ancestor) return true;
  }
  return false;
}

POINT Client_Origin_Screen(const Window* w) {
  // The origin of the coordinates w's rectangles are given in.
  POINT origin{0, 0};
  // The sum starts at w's parent, because w's rect and client are relative to its parent's client
  // area. Each ancestor adds its client top-left. For example, a child whose parent's client
  // starts at (8,30) gets origin (8,30), and a top-level window gets (0,0).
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

// The process id goes in the upper 32 bits and the serial in the lower 32, which Process_Of_Window
// and Is_Local_Handle read back. Its caller here holds St().mutex while next_serial advances. For
// example, pid 1234 with serial 5 gives (1234 << 32) | 5.
HWND Make_Handle() {
  auto pid = static_cast<uintptr_t>(getpid());
  return To_Hwnd((pid << 32) | St().next_serial++);
}

// Index 0 of the returned list is the top of the z-order. A child's list is its parent's children,
// so the parent must still resolve. All top-level windows share St().top_levels.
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
  // Any earlier entry is removed first, so relinking moves w and never leaves it in the list
  // twice.
  list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
  // Message-only windows stay out of every sibling list. This hides them from EnumWindows,
  // GetWindow and FindWindowEx.
  if (w->message_only) return;
  auto is_topmost = [](HWND h) {
    Window* s = Find(h);
    return s && !s->parent && (s->ex_style & WS_EX_TOPMOST);
  };
  if (after == HWND_BOTTOM) {
    list.push_back(w->handle);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    auto it = list.begin();
    // A non-topmost top-level window goes below the run of topmost windows at the front. Children
    // and topmost windows go to the very front.
    if (!w->parent && !(w->ex_style & WS_EX_TOPMOST)) {
      while (it != list.end() && is_topmost(*it)) ++it;
    }
    list.insert(it, w->handle);
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    // When `after` is not in the list, w goes to the top.
    list.insert(it == list.end() ? list.begin() : it + 1, w->handle);
  }
}

// Tells the presenter about hwnd when it is a top-level window the presenter was told of.
// No lock held.
void Tell_If_Top_Level(HWND hwnd, std::function<void(Presenter&)> call) {
  std::shared_ptr<Queue> q;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || w->parent || !w->presented) return;
    q = w->queue;
  }
  // The queue is copied under the lock, and the presenter is told after the lock is released.
  Tell_Presenter(q, std::move(call));
}

// A window that has become a top-level window (created, or taken from its parent) comes to the
// presenter, with its place and visibility when it has them already.
void Present_Window(HWND hwnd) {
  std::shared_ptr<Queue> q;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || w->parent || w->message_only || w->presented) return;
    // The flag is set under the lock, so a second call returns early and Window_Created is sent
    // only once per window.
    w->presented = true;
    q = w->queue;
  }
  Tell_Presenter(q, [hwnd](Presenter& p) {
    p.Window_Created(hwnd);
    RECT rect;
    if (GetWindowRect(hwnd, &rect)) p.Window_Moved(hwnd, rect);
    if (IsWindowVisible(hwnd)) p.Window_Shown(hwnd, true);
  });
}

namespace {

void Destroy_Tree(HWND hwnd) {
  // The window hears WM_DESTROY before its children are destroyed, and WM_NCDESTROY only after all
  // of them.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return;
    // The children are copied because message handlers may add or remove children while the loop
    // runs.
    children = w->children;
  }
  for (HWND child : children) {
    {
      Lock lock(St().mutex);
      Window* c = Find(child);
      if (!c || c->destroying) continue;
      // Marking the child before recursing makes a DestroyWindow call on it from a handler return
      // early, so no child is torn down twice.
      c->destroying = true;
    }
    Destroy_Tree(child);
  }
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  Caret_Window_Destroyed(hwnd);
  Tell_If_Top_Level(hwnd, [hwnd](Presenter& p) { p.Window_Destroyed(hwnd); });
  // Bookkeeping and erasure happen last, under the lock, after every message to this window has
  // been sent.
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

// Removes the whole subtree, children first, without sending any message. It still invalidates the
// parent's area under a visible window and drops its input and menu state.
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

// Set on each thread while a window procedure runs, and read by win::In_Posted_Message.
thread_local bool t_in_posted = false;

LRESULT Call_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool posted) {
  WNDPROC proc;
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w) return 0;
    proc = w->proc;
  }
  // The outer value is saved and restored, so a message sent from inside a posted handler reports
  // false, and the handler sees true again once that call returns.
  const bool outer = t_in_posted;
  t_in_posted = posted;
  // The procedure is copied under the lock and called without it, so it can call window functions.
  // A window with no procedure gets DefWindowProc.
  const LRESULT result = proc ? proc(hwnd, message, wparam, lparam) : DefWindowProc(hwnd, message, wparam, lparam);
  t_in_posted = outer;
  return result;
}

}  // namespace win::detail

using namespace win::detail;

bool win::In_Posted_Message() {
  return t_in_posted;
}
using win::Presenter;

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
    // HWND_MESSAGE and the desktop handle both mean no parent. Only HWND_MESSAGE makes the window
    // message-only.
    bool message_only = parent == HWND_MESSAGE;
    if (message_only || parent == Desktop_Handle()) parent = nullptr;
    Window* parent_window = parent ? Find(parent) : nullptr;
    if (parent && !parent_window) return nullptr;
    // A WS_CHILD window needs a real parent. The desktop handle and HWND_MESSAGE do not count.
    if ((style & WS_CHILD) && !parent_window) return nullptr;
    auto w = std::make_unique<Window>();
    hwnd = Make_Handle();
    w->handle = hwnd;
    w->cls = cls;
    w->proc = cls->proc;
    // WS_VISIBLE is held back until the creation messages are done. ShowWindow then applies it at
    // the end.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->instance = instance;
    w->message_only = message_only;
    w->queue = Current_Queue();
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    if (style & WS_CHILD) {
      w->parent = parent;
      // For a child, the menu argument carries the control id.
      w->id = reinterpret_cast<UINT_PTR>(menu_or_id);
    } else {
      // The owner is always the top-level root of the given window, so asking to be owned by a
      // child yields that child's top-level window.
      w->owner = parent_window ? Root(parent_window)->handle : nullptr;
      // Without a menu of its own, a top-level window gets its class's menu resource.
      w->menu = menu_or_id || !cls->menu_id ? menu_or_id : LoadMenu(cls->instance, cls->menu_id);
    }
    // CW_USEDEFAULT in x sets both x and y to 40, and the y passed in is ignored.
    if (x == CW_USEDEFAULT) x = y = 40;
    if (width == CW_USEDEFAULT) {
      With_Screen([&](Screen& screen) {
        // The default size is 640x480, capped by the screen: a 320x240 screen gives 320x240.
        width = std::min(640, screen.width);
        height = std::min(480, screen.height);
      });
    }
    // Negative sizes become zero, so right is never left of left.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->client = w->rect;
    w->normal_rect = w->rect;
    Window* raw = w.get();
    St().windows.emplace(From_Hwnd(hwnd), std::move(w));
    // Children start at the bottom of their siblings (creation order is tab order), top-level
    // windows at the top.
    Link(raw, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);
    // The field order follows the Win32 CREATESTRUCT layout, which lists height before width and y
    // before x.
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
  // A WM_NCCREATE handler that returns 0 cancels creation, and the partly built window is
  // destroyed.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  Apply_Client(hwnd);
  // A WM_CREATE handler that returns -1 also cancels creation.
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
    // The WM_CREATE handler may already have destroyed the window.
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
  // The WM_PARENTNOTIFY handler may have destroyed the window, so it is checked before being
  // presented.
  if (!IsWindow(hwnd)) return nullptr;
  Present_Window(hwnd);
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
    // A window already being destroyed returns TRUE at once, which makes nested calls from destroy
    // handlers harmless.
    if (!w || w->destroying) return w ? TRUE : FALSE;
    w->destroying = true;
    if (!w->parent) {
      // Only a top-level window collects the top-level windows it owns. These are destroyed before
      // it.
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
    With_Input([&](Input& in) {
      capture = in.capture;
      focus = in.focus;
      active = in.active;
    });
    Window* w = Find(hwnd);
    parent = w ? w->parent : nullptr;
    owner = w ? w->owner : nullptr;
    // Capture and focus are dropped only when they sit in the subtree being destroyed, which
    // includes the window itself.
    if (capture && !Is_Descendant(hwnd, capture)) capture = nullptr;
    if (focus && !Is_Descendant(hwnd, focus)) focus = nullptr;
  }
  if (capture) ReleaseCapture();
  // Focus moves to the parent, which is null for a top-level window.
  if (focus) SetFocus(parent);
  if (active == hwnd) {
    HWND next = nullptr;
    if (owner && IsWindowVisible(owner) && IsWindowEnabled(owner)) next = owner;
    // Activation goes to the owner only when the owner is visible and enabled. Otherwise nothing
    // is active.
    Set_Active(next, false);
  }
  Destroy_Tree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  // Handles of other processes are answered by the object given to Set_Foreign_Windows. Without
  // one, they are not windows.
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
// Relations

HWND GetDesktopWindow() {
  return Desktop_Handle();
}

HWND GetParent(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  // A top-level window reports its owner as parent only when it has WS_POPUP.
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
  HWND old;
  bool was_top_level;
  {
    Lock lock(St().mutex);
    Window* w = Find(child);
    if (new_parent == Desktop_Handle()) new_parent = nullptr;
    Window* p = new_parent ? Find(new_parent) : nullptr;
    // A window can't be moved under itself or under one of its own descendants, since
    // Is_Descendant counts a window as its own.
    if (!w || (new_parent && !p) || (p && Is_Descendant(child, new_parent))) return nullptr;
    // The old parent is returned, with the desktop handle for a window that was top-level.
    old = w->parent ? w->parent : Desktop_Handle();
    was_top_level = !w->parent;
    bool visible = w->style & WS_VISIBLE;
    if (visible) Invalidate_Parent_Area(w);
    Unlink(w);
    w->parent = new_parent;
    // The window goes to the top of its new siblings.
    Link(w, HWND_TOP);
    Resize_Surface(w);
    if (visible) Invalidate(w, nullptr, true, true, true);
  }
  // A window that becomes or stops being top-level comes to or leaves the presenter.
  if (was_top_level && new_parent) {
    std::shared_ptr<Queue> q;
    {
      Lock lock(St().mutex);
      Window* w = Find(child);
      if (w && w->presented) q = w->queue;
      if (w) w->presented = false;
    }
    if (q) Tell_Presenter(q, [child](Presenter& p) { p.Window_Destroyed(child); });
  } else if (!was_top_level && !new_parent) {
    Present_Window(child);
  }
  return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  // The search starts at hwnd's parent, so a window is not its own child.
  return w && w->parent && Is_Descendant(parent, w->parent);
}

HWND GetWindow(HWND hwnd, UINT command) {
  Lock lock(St().mutex);
  if (hwnd == Desktop_Handle()) {
    // For the desktop, only GW_CHILD is answered: the top top-level window.
    return command == GW_CHILD && !St().top_levels.empty() ? St().top_levels.front() : nullptr;
  }
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  if (command == GW_OWNER) return w->owner;
  if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  // GW_ENABLEDPOPUP always gives null.
  if (command == GW_ENABLEDPOPUP) return nullptr;
  auto& list = Sibling_List(w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  // A message-only window is in no sibling list, so these commands give null for it.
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
    // Only direct children are searched, top of the z-order first, and the first match wins.
    if (static_cast<int>(Find(c)->id) == id) return c;
  }
  return nullptr;
}

namespace {

// Collects the subtree depth-first, each child followed by its own descendants.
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
      // EnumWindows takes the lock itself, so it is called after unlocking.
      lock.unlock();
      return EnumWindows(proc, lparam);
    }
    Window* w = Find(parent);
    if (!w) return FALSE;
    Collect_Descendants(w, &all);
  }
  for (HWND h : all) {
    // Windows destroyed by an earlier callback are skipped. A callback returning FALSE stops the
    // walk, but the result is still TRUE.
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
      // Only top-level windows are matched. Children of a thread's windows are not enumerated.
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
    // The search begins after child_after, and a child_after not in the list gives null.
    ++it;
  }
  auto cls = class_name ? Find_Class(class_name) : nullptr;
  // A class name that isn't registered matches nothing.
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
// Handles of other processes

namespace win {

void Set_Foreign_Windows(ForeignWindows* foreign) {
  Lock lock(St().mutex);
  St().foreign = foreign;
}

DWORD Process_Of_Window(HWND window) {
  if (window == Desktop_Handle()) return static_cast<DWORD>(getpid());
  // The process id is read from the upper 32 bits, where Make_Handle puts it.
  return static_cast<DWORD>(From_Hwnd(window) >> 32);
}

bool Is_Local_Handle(HWND window) {
  uintptr_t value = From_Hwnd(window);
  // Handles with zero upper bits, the desktop handle among them, count as local.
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

