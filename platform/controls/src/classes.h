#pragma once
// The window procedures of the control classes, one per control source file; classes.cpp
// registers them from one table.

#include "win/winuser.h"

namespace controls {

LRESULT CALLBACK Button_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK Static_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace controls
