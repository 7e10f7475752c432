#pragma once
// Dialogs: windows of the dialog class "#32770" built from DLGTEMPLATEEX templates (a module's
// RT_DIALOG resources or templates in memory), with the keyboard handling of dialogs
// (IsDialogMessage), modal loops and the dialog item helpers.
//
// Sizes in templates are dialog units: a quarter of the dialog font's average character width
// across, an eighth of its height down (MapDialogRect). The dialog font is the template's FONT,
// else "MS Sans Serif" 8. Controls are created by class name; the template's predefined class
// ordinals 0x80..0x85 are "Button", "Edit", "Static", "ListBox", "ScrollBar" and "ComboBox", so
// those classes must be registered (the controls library registers them when it is loaded). A
// control that cannot be created fails the dialog unless DS_NOFAILCREATE is set.
//
// Threading: a dialog belongs to the thread that creates it; DialogBoxParam runs its modal loop
// on that thread, with the owner's top-level window disabled meanwhile. When the loop has nothing
// to do it asks the presenter (win/presenter.h, Modal_Idle).
//
// Templates from resources are checked against the resource's size; a template given directly
// (DialogBoxIndirectParam, CreateDialogIndirectParam) is the caller's and is trusted to be whole.

#include <string>
#include <vector>

#include "system/resource.h"
#include "win/winuser.h"

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The start of a dialog template; DLGTEMPLATEEX templates begin with 1, 0xFFFF instead.
struct DLGTEMPLATE;
using LPCDLGTEMPLATE = const DLGTEMPLATE*;

inline constexpr const char* WC_DIALOG = "#32770";

constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog class's window data: the result of a message the dialog procedure handled, the
// dialog procedure, and a value for the procedure's own use.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = DWLP_MSGRESULT + static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(DLGPROC));
constexpr int DLGWINDOWEXTRA = 30;

// The default push button: DM_GETDEFID answers MAKELONG(id, DC_HASDEFID).
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// Modal dialogs: the result given to EndDialog, or -1 when the dialog cannot be made.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return DialogBoxParam(instance, name, owner, proc, 0);
}
// Modeless dialogs: the caller's message loop passes their messages through IsDialogMessage.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParam(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND owner, DLGPROC proc, LPARAM param);
inline HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
  return CreateDialogParam(instance, name, owner, proc, 0);
}
// Ends a modal dialog's loop with the result (the dialog is destroyed when the loop returns).
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The dialog's keyboard: Tab and Shift+Tab through WS_TABSTOP controls, arrows inside a WS_GROUP
// group, Enter to the focused or default push button, Esc as IDCANCEL, mnemonics (with Alt, or
// alone where the focused control takes no characters). Controls that want keys say so through
// WM_GETDLGCODE. TRUE when the message was the dialog's (it has then been handled or dispatched).
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int max_count);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// The control's text as a number (leading and trailing blanks allowed); *translated tells whether
// it was one that fits.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// MAKELONG(horizontal, vertical) base units of the dialog font "MS Sans Serif" 8.
LONG GetDialogBaseUnits();

namespace win {

// A dialog template read with every length checked against `size`: text is Windows-1252, and a
// name is a number or a text. The reader of RT_DIALOG resources, open for tools and fuzzing.
struct Dialog_Name {
  bool is_number = false;
  WORD number = 0;
  std::string text;
};
struct Dialog_Item_Template {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  Dialog_Name window_class;
  Dialog_Name title;
  const BYTE* creation_data = nullptr;  // points into the template
  WORD creation_size = 0;
};
struct Dialog_Template {
  DWORD help_id = 0;
  DWORD ex_style = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  Dialog_Name menu;
  Dialog_Name window_class;
  std::string title;
  bool has_font = false;
  WORD point_size = 0;
  WORD weight = 0;
  bool italic = false;
  std::string face;
  std::vector<Dialog_Item_Template> items;
};
// False for anything but a whole DLGTEMPLATEEX.
bool Read_Dialog_Template(const void* data, size_t size, Dialog_Template* out);

// What a message box shows, for presenters that answer boxes: false for other windows.
struct Message_Box_Details {
  HWND owner = nullptr;
  std::string text;
  UINT type = 0;
};
bool Get_Message_Box_Details(HWND box, Message_Box_Details* details);

}  // namespace win
