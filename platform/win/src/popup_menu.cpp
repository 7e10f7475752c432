// Menu tracking: one session per thread, for a menu bar or a popup menu, with cascading popup
// windows (class "#32768", topmost, never activated). The session runs a modal loop on the
// owner's thread; while it runs, the thread's mouse and key messages come here
// (Menu_Takes_Message) instead of to their windows, whoever dispatches them.

#include <algorithm>
#include <cctype>

#include "gdi/wingdi.h"
#include "internal.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;  // nullptr for the menu bar
  std::vector<MenuItem> items;
  PopupLayout layout;       // popups: in window coordinates
  std::vector<RECT> rects;  // screen coordinates
  RECT area{};              // screen rectangle of the window or the bar
  int selected = -1;
};

struct Session {
  TrackRequest request;
  bool notify = true;
  std::vector<Level> levels;
  bool done = false;
  UINT command = 0;
  bool command_system = false;
};

thread_local Session* t_session = nullptr;

LRESULT CALLBACK Popup_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (t_session) {
        for (const Level& level : t_session->levels) {
          if (level.window == hwnd) Draw_Popup(dc, level.items, level.layout, level.selected);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    default:
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

void Register_Popup_Class() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &Popup_Proc;
    wc.lpszClassName = kMenuClassName;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
}

bool Is_Choosable(const MenuItem& item) {
  return !item.Is_Separator() && !item.Is_Grayed();
}

bool Opens_Popup(const MenuItem& item) {
  return item.submenu && !item.Is_Grayed() && IsMenu(item.submenu);
}

LPARAM System_Flag(const Session& s, HMENU menu) {
  return (s.request.system && menu == s.request.menu) ? TRUE : FALSE;
}

void Redraw(Session& s, size_t level) {
  if (s.levels[level].window) {
    InvalidateRect(s.levels[level].window, nullptr, FALSE);
  } else {
    DrawMenuBar(s.request.owner);
  }
}

void Select(Session& s, size_t level, int index, bool by_mouse) {
  Level& l = s.levels[level];
  if (l.selected == index) return;
  l.selected = index;
  Redraw(s, level);
  if (!s.notify || index < 0) return;
  const MenuItem& item = l.items[static_cast<size_t>(index)];
  UINT flags = (GetMenuState(l.menu, static_cast<UINT>(index), MF_BYPOSITION) & 0xFF) | MF_HILITE;
  if (System_Flag(s, s.levels[0].menu)) flags |= MF_SYSMENU;
  if (by_mouse) flags |= MF_MOUSESELECT;
  WORD which = item.submenu ? static_cast<WORD>(index) : static_cast<WORD>(item.id);
  SendMessage(s.request.owner, WM_MENUSELECT, MAKEWPARAM(which, static_cast<WORD>(flags)),
              reinterpret_cast<LPARAM>(l.menu));
}

// Closes the popups of levels `first` and deeper.
void Close_From(Session& s, size_t first) {
  while (s.levels.size() > first) {
    Level level = std::move(s.levels.back());
    s.levels.pop_back();
    if (!level.window) continue;
    DestroyWindow(level.window);
    if (s.notify) {
      SendMessage(s.request.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu),
                  MAKELPARAM(0, System_Flag(s, level.menu) ? MF_SYSMENU : 0));
    }
  }
  if (s.levels.size() == 1 && !s.levels[0].window) Redraw(s, 0);  // the bar item loses its open look
}

// Where a popup of `size` goes: aligned on `at` as the flags ask, then kept on the screen,
// flipping to the other side of the anchor first.
POINT Place_Root(SIZE size, POINT at, UINT flags, const RECT& exclude) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x = at.x, y = at.y;
  if (flags & TPM_CENTERALIGN) {
    x -= size.cx / 2;
  } else if (flags & TPM_RIGHTALIGN) {
    x -= size.cx;
  }
  if (flags & TPM_VCENTERALIGN) {
    y -= size.cy / 2;
  } else if (flags & TPM_BOTTOMALIGN) {
    y -= size.cy;
  }
  if (x + size.cx > sw && at.x - size.cx >= 0) x = at.x - size.cx;
  if (y + size.cy > sh && at.y - size.cy >= 0) y = at.y - size.cy;
  RECT menu{x, y, x + size.cx, y + size.cy}, overlap;
  if (IntersectRect(&overlap, &menu, &exclude)) {
    y = exclude.bottom + size.cy <= sh ? exclude.bottom : exclude.top - size.cy;
  }
  x = std::clamp(x, 0, std::max(0, sw - size.cx));
  y = std::clamp(y, 0, std::max(0, sh - size.cy));
  return POINT{x, y};
}

// A submenu goes below its bar item or beside its popup item, on whichever side has room.
POINT Place_Submenu(SIZE size, const Level& parent, const RECT& item) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  int x, y;
  if (!parent.window) {
    x = item.left;
    y = item.bottom;
    if (y + size.cy > sh && item.top - size.cy >= 0) y = item.top - size.cy;
  } else {
    x = parent.area.right - 3;
    y = item.top - 3;
    if (x + size.cx > sw) x = parent.area.left - size.cx + 3;
  }
  x = std::clamp(x, 0, std::max(0, sw - size.cx));
  y = std::clamp(y, 0, std::max(0, sh - size.cy));
  return POINT{x, y};
}

// Opens `menu` as a new popup level; `parent_item` is its item in the level above (-1 for the
// root popup). Returns false when there is nothing to show.
bool Open_Level(Session& s, HMENU menu, int parent_item) {
  if (s.notify) {
    SendMessage(s.request.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                MAKELPARAM(static_cast<WORD>(std::max(parent_item, 0)), System_Flag(s, menu)));
  }
  if (s.done) return false;
  Level level;
  level.menu = menu;
  level.items = Menu_Items(menu);
  if (level.items.empty()) return false;
  level.layout = Layout_Popup(level.items);
  POINT at;
  if (s.levels.empty()) {
    at = Place_Root(level.layout.size, s.request.at, s.request.flags, s.request.exclude);
  } else {
    const Level& parent = s.levels.back();
    at = Place_Submenu(level.layout.size, parent, parent.rects[static_cast<size_t>(parent_item)]);
  }
  level.area = RECT{at.x, at.y, at.x + level.layout.size.cx, at.y + level.layout.size.cy};
  for (RECT r : level.layout.items) {
    OffsetRect(&r, at.x, at.y);
    level.rects.push_back(r);
  }
  level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClassName, "", WS_POPUP, at.x, at.y,
                                level.layout.size.cx, level.layout.size.cy, s.request.owner, nullptr, nullptr, nullptr);
  if (!level.window) return false;
  s.levels.push_back(std::move(level));
  ShowWindow(s.levels.back().window, SW_SHOWNA);
  return true;
}

// Moves the selection of a level by `step` items, over separators, wrapping around.
void Step(Session& s, size_t level, int step, bool by_mouse = false) {
  Level& l = s.levels[level];
  int n = static_cast<int>(l.items.size());
  int i = l.selected;
  for (int tries = 0; tries < n; ++tries) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!l.items[static_cast<size_t>(i)].Is_Separator()) {
      Select(s, level, i, by_mouse);
      return;
    }
  }
}

void Finish(Session& s, UINT command, bool system) {
  s.done = true;
  s.command = command;
  s.command_system = system;
  End_Modal_Loop(s.request.owner, 0);
}

// Opens the submenu of a selected item; from the keyboard its first item is selected too.
void Open_Item(Session& s, size_t level, int index, bool select_first) {
  const MenuItem& item = s.levels[level].items[static_cast<size_t>(index)];
  if (!Opens_Popup(item)) return;
  Close_From(s, level + 1);
  if (Open_Level(s, item.submenu, index) && select_first) Step(s, s.levels.size() - 1, 1);
}

// The user picked an item: a command ends the session, a submenu opens.
void Choose(Session& s, size_t level, int index, bool by_key) {
  const MenuItem& item = s.levels[level].items[static_cast<size_t>(index)];
  if (item.submenu) {
    Open_Item(s, level, index, by_key);
  } else if (Is_Choosable(item)) {
    Finish(s, item.id, s.request.system && s.levels[level].menu == s.request.menu);
  }
}

// Moves along the menu bar, keeping a popup open when one was.
void Bar_Step(Session& s, int step) {
  bool open = s.levels.size() > 1;
  Close_From(s, 1);
  Step(s, 0, step);
  if (open && s.levels[0].selected >= 0) Open_Item(s, 0, s.levels[0].selected, true);
}

void On_Key(Session& s, UINT key) {
  size_t deepest = s.levels.size() - 1;
  bool bar = s.request.bar;
  int selected = s.levels[deepest].selected;
  switch (key) {
    case VK_ESCAPE:
      if (deepest == 0) {
        Finish(s, 0, false);
      } else {
        Close_From(s, deepest);  // back to the level above (on the bar: its item stays selected)
      }
      break;
    case VK_MENU:
    case VK_F10:
      Finish(s, 0, false);
      break;
    case VK_UP:
    case VK_DOWN:
      if (bar && deepest == 0) {
        if (selected >= 0) Open_Item(s, 0, selected, true);
      } else {
        Step(s, deepest, key == VK_DOWN ? 1 : -1);
      }
      break;
    case VK_LEFT:
      if (deepest >= (bar ? 2u : 1u)) {
        Close_From(s, deepest);
      } else if (bar) {
        Bar_Step(s, -1);
      }
      break;
    case VK_RIGHT:
      if (!(bar && deepest == 0) && selected >= 0 && Opens_Popup(s.levels[deepest].items[size_t(selected)])) {
        Open_Item(s, deepest, selected, true);
      } else if (bar) {
        Bar_Step(s, 1);
      }
      break;
    case VK_RETURN:
      if (selected >= 0) Choose(s, deepest, selected, true);
      break;
    default:
      break;
  }
}

void On_Char(Session& s, char ch) {
  size_t deepest = s.levels.size() - 1;
  Level& l = s.levels[deepest];
  char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::vector<int> matches;
  for (size_t i = 0; i < l.items.size(); ++i) {
    if (!l.items[i].Is_Separator() && Mnemonic(l.items[i].text) == wanted) matches.push_back(static_cast<int>(i));
  }
  if (matches.empty()) {
    MessageBeep(0);
    return;
  }
  if (matches.size() == 1) {
    Select(s, deepest, matches[0], false);
    Choose(s, deepest, matches[0], true);
    return;
  }
  // Several items share the letter: each press selects the next of them.
  auto next = std::upper_bound(matches.begin(), matches.end(), l.selected);
  Select(s, deepest, next == matches.end() ? matches[0] : *next, false);
}

// The deepest level under a screen point, and the item there (-1 over a frame or a gap).
bool Level_At(const Session& s, POINT p, size_t* level, int* index) {
  for (size_t i = s.levels.size(); i-- > 0;) {
    if (PtInRect(&s.levels[i].area, p)) {
      *level = i;
      *index = Item_At(s.levels[i].rects, p);
      return true;
    }
  }
  return false;
}

void On_Mouse(Session& s, UINT message, POINT p) {
  bool move = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
  bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK || message == WM_RBUTTONUP ||
               message == WM_NCRBUTTONDOWN || message == WM_NCRBUTTONDBLCLK || message == WM_NCRBUTTONUP;
  bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP ||
            message == WM_NCLBUTTONUP || message == WM_NCRBUTTONUP || message == WM_NCMBUTTONUP;
  size_t level;
  int index;
  bool inside = Level_At(s, p, &level, &index);
  if (move) {
    if (!inside || index < 0) return;
    bool on_bar = !s.levels[level].window;
    if (on_bar && (s.levels.size() == 1 || index == s.levels[0].selected)) return;
    if (index == s.levels[level].selected) return;
    Close_From(s, level + 1);
    Select(s, level, index, true);
    Open_Item(s, level, index, false);
    return;
  }
  if (!up) {
    if (!inside) {
      Finish(s, 0, false);  // a press outside every menu closes them
    } else if (index >= 0 && !s.levels[level].window && index == s.levels[0].selected && s.levels.size() > 1) {
      Finish(s, 0, false);  // a press on the open bar item closes its menu
    } else if (index >= 0) {
      Close_From(s, level + 1);
      Select(s, level, index, true);
      Open_Item(s, level, index, false);
    }
    return;
  }
  // A release chooses; the right button does so only when the popup was asked to follow it.
  if (right && !s.request.bar && !(s.request.flags & TPM_RIGHTBUTTON)) return;
  if (!inside || index < 0 || s.levels[level].items[static_cast<size_t>(index)].submenu) return;
  Choose(s, level, index, false);
}

}  // namespace

int Bar_Selection(HWND hwnd, BarLook* look) {
  *look = BarLook::kPlain;
  Session* s = t_session;
  if (!s || !s->request.bar || s->request.owner != hwnd || s->levels.empty()) return -1;
  *look = s->levels.size() > 1 ? BarLook::kSunken : BarLook::kRaised;
  return s->levels[0].selected;
}

bool Menu_Takes_Message(const MSG& msg) {
  Session* s = t_session;
  if (!s) return false;
  UINT m = msg.message;
  bool mouse = (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
  if (!mouse && !(m >= WM_KEYFIRST && m <= WM_KEYLAST)) return false;
  // Input that comes after the choice, before the loop ends, is the menu's too: it was aimed at it.
  if (s->done || s->levels.empty()) return true;
  if (mouse && m != WM_MOUSEWHEEL) On_Mouse(*s, m, msg.pt);
  if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) On_Key(*s, static_cast<UINT>(msg.wParam));
  if (m == WM_CHAR || m == WM_SYSCHAR) On_Char(*s, static_cast<char>(msg.wParam));
  return true;
}

UINT Track_Menu(const TrackRequest& request, bool* chosen_system) {
  *chosen_system = false;
  if (t_session || !IsWindow(request.owner) || !IsMenu(request.menu)) return 0;
  Register_Popup_Class();
  Session s;
  s.request = request;
  s.notify = !(request.flags & TPM_NONOTIFY);
  t_session = &s;
  HWND owner = request.owner;
  SendMessage(owner, WM_ENTERMENULOOP, request.bar ? FALSE : TRUE, 0);
  SetCapture(owner);
  if (s.notify) SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(request.menu), 0);
  if (request.bar) {
    Level bar;
    bar.menu = request.menu;
    bar.items = Menu_Items(request.menu);
    bar.area = Bar_Rect_Screen(owner);
    for (RECT r : Layout_Bar(bar.items, Width(bar.area))) {
      OffsetRect(&r, bar.area.left, bar.area.top);
      bar.rects.push_back(r);
    }
    s.levels.push_back(std::move(bar));
    if (request.open_item >= 0 && static_cast<size_t>(request.open_item) < s.levels[0].items.size()) {
      Select(s, 0, request.open_item, !request.by_key);
      if (!request.select_only) Open_Item(s, 0, request.open_item, request.by_key);
    }
  } else if (!Open_Level(s, request.menu, -1)) {
    s.done = true;
  }
  if (!s.done && !s.levels.empty()) Run_Modal_Loop(owner);
  Close_From(s, 0);
  t_session = nullptr;
  if (request.bar) DrawMenuBar(owner);
  if (s.notify) SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  if (GetCapture() == owner) ReleaseCapture();
  SendMessage(owner, WM_EXITMENULOOP, request.bar ? FALSE : TRUE, 0);
  *chosen_system = s.command_system;
  if (s.command && !(request.flags & TPM_RETURNCMD) && IsWindow(owner)) {
    if (s.command_system) {
      DWORD pos = GetMessagePos();
      PostMessage(owner, WM_SYSCOMMAND, s.command, static_cast<LPARAM>(pos));
    } else {
      PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(s.command), 0), 0);
    }
  }
  return s.command;
}

}  // namespace win::detail

using namespace win::detail;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
  TrackRequest request;
  request.owner = owner;
  request.menu = menu;
  request.flags = flags;
  request.at = POINT{x, y};
  request.system = Is_System_Menu(menu);
  if (params) request.exclude = params->rcExclude;
  bool system;
  UINT command = Track_Menu(request, &system);
  return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(command) : TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect) {
  if (!rect || !menu) return FALSE;
  if (t_session) {
    for (const Level& level : t_session->levels) {
      if (level.menu == menu && position < level.rects.size()) {
        *rect = level.rects[position];
        return TRUE;
      }
    }
  }
  if (!hwnd || GetMenu(hwnd) != menu) return FALSE;
  RECT bar = Bar_Rect_Screen(hwnd);
  std::vector<RECT> rects = Layout_Bar(Menu_Items(menu), Width(bar));
  if (position >= rects.size()) return FALSE;
  *rect = rects[position];
  OffsetRect(rect, bar.left, bar.top);
  return TRUE;
}

BOOL EndMenu() {
  if (!t_session) return FALSE;
  Finish(*t_session, 0, false);
  return TRUE;
}
