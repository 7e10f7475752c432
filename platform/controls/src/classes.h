#pragma once
// The window procedures of the control classes, one per control source file; classes.cpp
// registers them from one table.

#include "win/winuser.h"

namespace controls {

LRESULT CALLBACK Button_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Static_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK List_Box_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Combo_List_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Combo_Box_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Edit_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Scroll_Bar_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Up_Down_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Tooltip_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace controls
