#pragma once
// Between the dialog files: each dialog's own record, and the numbers of the standard controls
// the dialog manager talks to (the controls library declares them for everyone else).

#include "gdi/wingdi.h"
#include "win/dialog.h"

namespace win::detail {

constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
constexpr UINT kBmSetStyle = 0x00F4;
constexpr UINT kBmClick = 0x00F5;
constexpr DWORD kBsPushButton = 0x0;
constexpr DWORD kBsDefPushButton = 0x1;
constexpr DWORD kBsTypeMask = 0xF;
constexpr WORD kBnClicked = 0;
constexpr UINT kEmSetSel = 0x00B1;
// WM_GETDLGCODE answers.
constexpr LRESULT kDlgcWantArrows = 0x0001;
constexpr LRESULT kDlgcWantTab = 0x0002;
constexpr LRESULT kDlgcWantAllKeys = 0x0004;
constexpr LRESULT kDlgcHasSetSel = 0x0008;
constexpr LRESULT kDlgcDefPushButton = 0x0010;
constexpr LRESULT kDlgcUndefPushButton = 0x0020;
constexpr LRESULT kDlgcRadioButton = 0x0040;
constexpr LRESULT kDlgcWantChars = 0x0080;
constexpr LRESULT kDlgcStatic = 0x0100;
constexpr LRESULT kDlgcButton = 0x2000;

struct Dialog_Info {
  HFONT font = nullptr;
  bool own_font = false;
  SIZE base_units{};
  int default_id = IDOK;
  HWND saved_focus = nullptr;    // the control that gets the focus back on activation
  HWND looks_default = nullptr;  // the push button drawn as the default one
  bool ended = false;
  INT_PTR result = 0;
};

// The record of a dialog made by the dialog functions, null for other windows.
Dialog_Info* Info(HWND dialog);
// Gives a control the focus as the dialog's keyboard does: an edit's text is selected, and a
// focused push button becomes the one Enter presses.
void Set_Dialog_Focus(HWND dialog, HWND control);
// The base units (average character width, height) of a font.
SIZE Base_Units(HFONT font);
// The dialog font "MS Sans Serif" 8, shared and never deleted.
HFONT Default_Dialog_Font();

}  // namespace win::detail
