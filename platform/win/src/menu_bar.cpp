// Menu bars in the non-client area (SetMenu, DrawMenuBar, painting) and the default window
// procedure's way into menus: a press on the bar or the caption icon, F10 or Alt alone, Alt
// with a mnemonic, Alt+Space for the system menu and Alt+F4 for Close.

#include <array>
#include <cctype>

#include "internal.h"
#include "menu_internal.h"

namespace win::detail {
namespace {

// Alt alone (down and up with no other key or button between) enters the menu bar. Keys an
// accelerator or a window procedure took never reach DefWindowProc, so the presses in between
// are seen in the toggle bits of the key states, which flip on every press.
thread_local bool t_alt_down = false;
thread_local std::array<bool, 256> t_toggles_at_alt{};

std::array<bool, 256> Toggles() {
  std::array<bool, 256> toggles{};
  for (int key = 1; key < 256; ++key) {
    bool alt = key == VK_MENU || key == VK_LMENU || key == VK_RMENU;
    toggles[static_cast<size_t>(key)] = !alt && (GetKeyState(key) & 1);
  }
  return toggles;
}

HWND Root_Of(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return root ? root : hwnd;
}

RECT Frame_Top_Left(HWND hwnd, RECT* window) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w) return RECT{};
  *window = Window_Rect_Screen(w);
  return Frame_Insets(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false);
}

// The system menu's items follow the window's state: what cannot be done is grayed.
void Update_System_Menu(HWND hwnd, HMENU menu) {
  auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
  bool minimized = style & WS_MINIMIZE, maximized = style & WS_MAXIMIZE;
  auto set = [&](WPARAM command, bool enabled) {
    EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
  };
  set(SC_RESTORE, minimized || maximized);
  set(SC_MOVE, !maximized);
  set(SC_SIZE, (style & WS_THICKFRAME) && !minimized && !maximized);
  set(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !minimized);
  set(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !maximized);
  set(SC_CLOSE, !(GetClassLongPtr(hwnd, GCL_STYLE) & CS_NOCLOSE));
}

void Track_System_Menu(HWND hwnd, bool by_key) {
  if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_SYSMENU)) return;
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  Update_System_Menu(hwnd, menu);
  RECT window;
  RECT in = Frame_Top_Left(hwnd, &window);
  TrackRequest request;
  request.owner = hwnd;
  request.menu = menu;
  request.system = true;
  request.by_key = by_key;
  request.at = POINT{window.left + in.left, window.top + in.top};  // under the caption's left end
  bool system;
  Track_Menu(request, &system);
}

void Track_Bar(HWND hwnd, int item, bool select_only, bool by_key) {
  TrackRequest request;
  request.owner = hwnd;
  request.menu = GetMenu(hwnd);
  request.bar = true;
  request.open_item = item;
  request.select_only = select_only;
  request.by_key = by_key;
  bool system;
  Track_Menu(request, &system);
}

// SC_KEYMENU: Alt or F10 alone (0) selects the bar's first item; Alt+Space opens the system
// menu; Alt with a letter opens the bar item whose mnemonic it is.
void Key_Menu(HWND hwnd, char ch) {
  if (ch == ' ') {
    Track_System_Menu(hwnd, true);
    return;
  }
  std::vector<MenuItem> items = Menu_Items(GetMenu(hwnd));
  if (items.empty()) return;
  if (ch == 0) {
    Track_Bar(hwnd, 0, true, true);
    return;
  }
  char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (size_t i = 0; i < items.size(); ++i) {
    if (Mnemonic(items[i].text) == wanted) {
      Track_Bar(hwnd, static_cast<int>(i), false, true);
      return;
    }
  }
  MessageBeep(0);
}

// SC_MOUSEMENU: a press on a bar item opens it.
void Mouse_Menu(HWND hwnd, WPARAM hit, POINT p) {
  if (hit == static_cast<WPARAM>(HTSYSMENU)) {
    Track_System_Menu(hwnd, false);
    return;
  }
  RECT bar = Bar_Rect_Screen(hwnd);
  std::vector<RECT> rects = Layout_Bar(Menu_Items(GetMenu(hwnd)), Width(bar));
  int item = Item_At(rects, POINT{p.x - bar.left, p.y - bar.top});
  if (item >= 0) Track_Bar(hwnd, item, false, false);
}

}  // namespace

RECT Bar_Rect_Screen(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  if (!w || w->parent || !w->menu) return RECT{};
  RECT window = Window_Rect_Screen(w);
  RECT in = Frame_Insets(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, false);
  return RECT{window.left + in.left, window.top + in.top, window.right - in.right,
              window.top + in.top + GetSystemMetrics(SM_CYMENU)};
}

void Paint_Menu_Bar(HWND hwnd, HDC dc, const RECT& bar) {
  BarLook look;
  int selected = Bar_Selection(hwnd, &look);
  Draw_Bar(dc, bar, Menu_Items(GetMenu(hwnd)), selected, look);
}

bool Menu_Default_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_NCLBUTTONDOWN:
      if (wparam != static_cast<WPARAM>(HTMENU) && wparam != static_cast<WPARAM>(HTSYSMENU)) return false;
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | wparam, lparam);
      return true;
    case WM_SYSKEYDOWN:
      if (wparam == static_cast<WPARAM>(VK_MENU)) {
        if (!(lparam & (1 << 30))) {  // not a repeat
          t_alt_down = true;
          t_toggles_at_alt = Toggles();
        }
        return true;
      }
      if (wparam == static_cast<WPARAM>(VK_F4) && (lparam & (1 << 29))) {
        SendMessage(Root_Of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wparam == static_cast<WPARAM>(VK_F10)) {
        SendMessage(Root_Of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return true;
    case WM_SYSKEYUP:
      if (wparam == static_cast<WPARAM>(VK_MENU) && t_alt_down) {
        t_alt_down = false;
        if (Toggles() == t_toggles_at_alt) SendMessage(Root_Of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return true;
    case WM_SYSCHAR:
      if (wparam != VK_RETURN && wparam != VK_ESCAPE && wparam != VK_TAB) {
        SendMessage(Root_Of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, wparam);
      }
      return true;
    case WM_SYSCOMMAND:
      if ((wparam & 0xFFF0) != SC_KEYMENU && (wparam & 0xFFF0) != SC_MOUSEMENU) return false;
      if (Root_Of(hwnd) != hwnd) {
        *result = SendMessage(Root_Of(hwnd), message, wparam, lparam);
      } else if ((wparam & 0xFFF0) == SC_KEYMENU) {
        Key_Menu(hwnd, static_cast<char>(lparam));
      } else {
        Mouse_Menu(hwnd, wparam & 0x000F, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      }
      return true;
    default:
      return false;
  }
}

}  // namespace win::detail

using namespace win::detail;

BOOL SetMenu(HWND hwnd, HMENU menu) {
  {
    Lock lock(St().mutex);
    Window* w = Find(hwnd);
    if (!w || w->parent || (menu && !IsMenu(menu))) return FALSE;
    w->menu = menu;
  }
  // The client area shrinks or grows by the bar.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  Lock lock(St().mutex);
  Window* w = Find(hwnd);
  return w && !w->parent ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!GetMenu(hwnd)) return FALSE;
  Invalidate_Frame(hwnd);
  return TRUE;
}
