#pragma once
// The menus' shared parts: the menu store (menu.cpp), item layout and drawing (menu_draw.cpp),
// the tracking loop with its popup windows (popup_menu.cpp) and the menu bar (menu_bar.cpp).
//
// The store has its own lock, never held while a window procedure runs. It may be taken with
// the window system's state lock held (state lock first), never the reverse.

#include <string>
#include <vector>

#include "win/winuser.h"

namespace win::detail {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ flags
  UINT state = 0;          // MFS_ flags
  UINT id = 0;
  HMENU submenu = nullptr;
  std::string text;
  ULONG_PTR data = 0;

  bool Is_Separator() const { return type & MFT_SEPARATOR; }
  bool Is_Grayed() const { return state & MFS_GRAYED; }
};

// A copy of a menu's items taken under the store's lock (empty for a menu that is gone).
std::vector<MenuItem> Menu_Items(HMENU menu);
// Whether `menu` is some window's system menu.
bool Is_System_Menu(HMENU menu);
// Drops the menus that die with a window: its menu bar and its system menu.
void Forget_Window_Menus(HWND hwnd, HMENU bar);
// The character after the single '&' of a text, lower-cased; 0 when there is none.
char Mnemonic(const std::string& text);

// Layout and drawing. Popup item rectangles are in the popup window's coordinates, bar item
// rectangles relative to the bar's top-left corner.
struct PopupLayout {
  SIZE size{};
  std::vector<RECT> items;
};
PopupLayout Layout_Popup(const std::vector<MenuItem>& items);
std::vector<RECT> Layout_Bar(const std::vector<MenuItem>& items, int width);
enum class BarLook { kPlain, kRaised, kSunken };
void Draw_Popup(HDC dc, const std::vector<MenuItem>& items, const PopupLayout& layout, int selected);
void Draw_Bar(HDC dc, const RECT& bar, const std::vector<MenuItem>& items, int selected, BarLook look);
// The item index under a point, or -1.
int Item_At(const std::vector<RECT>& rects, POINT p);

// The menu bar: where it lies on the screen (empty when the window has none) and its items.
RECT Bar_Rect_Screen(HWND hwnd);
// Paints the window's menu bar into `bar` (window coordinates of a window DC).
void Paint_Menu_Bar(HWND hwnd, HDC dc, const RECT& bar);

// Tracking. A menu session runs on the owner's thread; level 0 is the owner's menu bar or the
// root popup.
struct TrackRequest {
  HWND owner = nullptr;
  HMENU menu = nullptr;  // the bar's menu, or the popup to show
  bool bar = false;      // track the owner's menu bar
  bool system = false;   // the popup is the owner's system menu
  UINT flags = 0;        // TPM_ flags of a popup
  POINT at{};            // the popup's anchor (screen)
  RECT exclude{};        // TPM: screen rectangle the popup keeps clear of
  int open_item = -1;    // bar: the item to open at once (-1: none)
  bool select_only = false;  // bar: select open_item without opening it (Alt or F10 alone)
  bool by_key = false;       // entered from the keyboard: an opened popup selects its first item
};
// Runs the session; returns the chosen command (0 for none). `chosen_system` tells whether the
// command came from the system menu.
UINT Track_Menu(const TrackRequest& request, bool* chosen_system);
// The bar item the calling thread's session shows selected in `hwnd`'s bar, and how.
int Bar_Selection(HWND hwnd, BarLook* look);
// Input for the calling thread's menu session; true when the message was taken.
bool Menu_Takes_Message(const MSG& msg);
// The default window procedure's part for menus: keyboard and mouse entry to the menu bar and
// the system menu. True when it handled the message.
bool Menu_Default_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

}  // namespace win::detail
