#pragma once
// Menus, menu bars, popup menus, the system menu and keyboard accelerators, with the platform's
// names and numbers (included by win/winuser.h).
//
// Ownership: a menu belongs to whoever created or loaded it until it is given to a window
// (SetMenu, or a class or creation menu), which destroys it with itself; DestroyMenu destroys a
// menu and the submenus it holds. A submenu may be held by several menus (copies of a popup
// share their submenus): destroying one holder destroys it, and the others' items then lead
// nowhere instead of to freed memory. Handles are never reused, so a stale handle is refused.
// An accelerator table belongs to its creator until DestroyAcceleratorTable.
//
// Threading: menus and accelerator tables are process-wide objects behind their own lock, so
// any thread may build and query them. Tracking a menu (a menu bar, TrackPopupMenu) runs a
// modal loop on the calling thread, which must own the owner window; while it runs, the
// thread's mouse and key input goes to the menu.
//
// Text is single-byte (Windows-1252); '&' marks the mnemonic and "\t" starts the shortcut
// text that is drawn right-aligned.

#include <cstddef>
#include <cstdint>

#include "base/windef.h"
#include "system/resource.h"  // RT_MENU, RT_ACCELERATOR
#include "win/winuser.h"

struct HACCEL__ {
  int unused;
};
using HACCEL = HACCEL__*;

// ---------------------------------------------------------------------------------------------
// Item flags of AppendMenu, InsertMenu, ModifyMenu and GetMenuState, and of menu templates.
constexpr UINT MF_INSERT = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_END = 0x0080;  // in templates: the last item of its level
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;

// MENUITEMINFO: what is given or asked for, item types and item states.
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RIGHTORDER = 0x2000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;

constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

constexpr UINT WM_UNINITMENUPOPUP = 0x0125;

// WM_SYSCOMMAND commands of the menus (the window commands are in win/winuser.h).
constexpr WPARAM SC_MOUSEMENU = 0xF090;

// Accelerator flags (ACCEL::fVirt); FNOINVERT is accepted and has no effect.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// The class name of popup menu windows.
inline constexpr const char* kMenuClassName = "#32768";

// ---------------------------------------------------------------------------------------------
// Structures

struct MENUITEMINFO {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPSTR dwTypeData;  // the text (MIIM_STRING, or MIIM_TYPE with MFT_STRING)
  UINT cch;          // the text's length; in GetMenuItemInfo the buffer's size
  HBITMAP hbmpItem;
};
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;  // screen rectangle the menu must not cover
};

// ---------------------------------------------------------------------------------------------
// Menus

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The menu resource (RT_MENU) of a module (null: the program), read with its size checked.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
inline HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  return LoadMenu(instance, name);
}
// A menu template in memory; like the platform's, it trusts the caller that the template is
// whole (resources are read with their size through win::Load_Menu_Template).
HMENU LoadMenuIndirect(const void* menu_template);

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_submenu, LPCSTR text);
// DeleteMenu destroys a submenu it deletes; RemoveMenu leaves it to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFO info);

// Return the previous state (MF_CHECKED/MF_UNCHECKED, MF_ENABLED/MF_GRAYED/MF_DISABLED), or
// (DWORD)-1 when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Checks `check` with a radio bullet and unchecks the others of first..last (commands, or
// positions with MF_BYPOSITION) in the menu that holds `check`.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);

HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
// The command of the item at `position`; (UINT)-1 for a submenu or no item.
UINT GetMenuItemID(HMENU menu, int position);
// Copies the text (at most max_count - 1 characters); with no buffer, returns its length.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int max_count, UINT flags);
// The item's MF_ flags (for a submenu, its item count in the high byte), or (UINT)-1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

// Menu bars: the menu of a top-level window, drawn in its non-client area under the caption.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

// Popup menus, shown at a screen point and tracked until the user chooses or cancels. The
// chosen command is posted to the owner as WM_COMMAND; with TPM_RETURNCMD it is returned
// instead (0 when cancelled). TPM_NONOTIFY sends no WM_INITMENU/WM_INITMENUPOPUP/WM_MENUSELECT.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reserved_rect);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Closes the menu the calling thread is tracking, as Esc all the way out would.
BOOL EndMenu();
// The screen rectangle of the item at `position` of the window's menu bar, or of a popup the
// calling thread shows now.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT* rect);

// The window's system menu (Restore, Move, Size, Minimize, Maximize, Close); with `revert`, the
// window's own copy is dropped and the standard one comes back (returns nullptr then).
HMENU GetSystemMenu(HWND hwnd, BOOL revert);

// Accelerators
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
// The accelerator resource (RT_ACCELERATOR) of a module (null: the program); the caller destroys
// the table.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
inline HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  return LoadAccelerators(instance, name);
}
// A key message that matches an entry becomes WM_COMMAND (high word 1) or, for a system menu
// command, WM_SYSCOMMAND sent to `hwnd`; returns TRUE when it matched. An entry whose command
// is a disabled item of the window's menu is matched but sends nothing.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

namespace win {

// Compiled resources, read from `size` bytes; every length is checked against what remains.
// Both return nullptr for damaged or truncated data.
HMENU Load_Menu_Template(const void* data, size_t size);
HACCEL Load_Accelerator_Resource(const void* data, size_t size);

}  // namespace win
