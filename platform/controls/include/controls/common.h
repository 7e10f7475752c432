#pragma once
// What every control shares: notification headers, owner-drawn item records, and the
// registration of the control classes. Global names, as the platform's; text is single-byte.
//
// Threading: a control belongs to the thread that created it, like every window; its messages
// are handled on that thread. Errors: messages answer with the platform's failure results
// (LB_ERR, CB_ERR, FALSE, -1) for bad indexes, null pointers and text over a limit.

#include "base/windef.h"
#include "win/winuser.h"

// ---------------------------------------------------------------------------------------------
// Registration. The standard classes (button, static, edit, list box, combo box, scroll bar)
// are registered when the library is loaded; the others when InitCommonControlsEx asks for
// their family. Registering again is harmless.
constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;  // list view, header
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;  // tree view, tooltips
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;       // tooltips (and the bars we do not have)
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;       // tooltips
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_COOL_CLASSES = 0x00000400;
constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
constexpr DWORD ICC_PAGESCROLLER_CLASS = 0x00001000;
constexpr DWORD ICC_NATIVEFNTCTRL_CLASS = 0x00002000;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
constexpr DWORD ICC_LINK_CLASS = 0x00008000;

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
// FALSE for a null record or a wrong size.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
// The families of ICC_WIN95_CLASSES.
void InitCommonControls();

// ---------------------------------------------------------------------------------------------
// Notifications (WM_NOTIFY: wParam the control's identifier, lParam an NMHDR or a record that
// begins with one). Codes are negative numbers kept in a UINT.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
using LPNMHDR = NMHDR*;

constexpr UINT NM_FIRST = 0U;
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
constexpr UINT NM_HOVER = NM_FIRST - 13;

// The ranges of each family's notification codes.
constexpr UINT LVN_FIRST = 0U - 100;
constexpr UINT HDN_FIRST = 0U - 300;
constexpr UINT TVN_FIRST = 0U - 400;
constexpr UINT TTN_FIRST = 0U - 520;
constexpr UINT UDN_FIRST = 0U - 721;

// ---------------------------------------------------------------------------------------------
// Owner-drawn controls: WM_MEASUREITEM, WM_DRAWITEM, WM_DELETEITEM and WM_COMPAREITEM records.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr UINT ODS_HOTLIGHT = 0x0040;
constexpr UINT ODS_NOACCEL = 0x0100;
constexpr UINT ODS_NOFOCUSRECT = 0x0200;

struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;  // -1 (as UINT) for an empty list or selection field
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};

struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
