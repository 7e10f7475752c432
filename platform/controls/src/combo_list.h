#pragma once
// Between a combo box and its dropped-down list (a list box of the class ComboLBox, created
// with the combo box as its creation parameter). The list keeps the items and draws them for
// the combo box's parent; the combo box opens and closes it.

#include "win/winuser.h"

namespace controls {

// List to combo box: the user chose the selected row (a click on a row, Enter), or left the
// list without choosing (a click elsewhere, Esc, the capture taken away).
constexpr UINT kListChosen = WM_USER + 0x200;
constexpr UINT kListCancelled = WM_USER + 0x201;
// Combo box to list: the list is shown (wParam TRUE) or hidden; shown, it tracks the pointer.
constexpr UINT kListShown = WM_USER + 0x202;
// Combo box to list: draws row wParam (-1: none) into the DC of lParam's DRAWITEMSTRUCT, as the
// selection field, through the owner or as text; the record gives the rectangle and state.
constexpr UINT kListDrawField = WM_USER + 0x203;

}  // namespace controls
