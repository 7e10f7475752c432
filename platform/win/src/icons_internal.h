#pragma once
// Between the icon objects and their loaders: shared icons by module, type and name.

#include <string>

#include "win/resources.h"

namespace win::detail {

// "#123" for a number, else the upper-case name.
std::string Number_Key(uintptr_t number);
std::string Resource_Key(LPCSTR name);
HICON Find_Shared(HMODULE module, int type, const std::string& key);
// Makes `icon` the shared one for the key and returns the shared one (another thread's, when it
// came first; `icon` is then destroyed).
HICON Keep_Shared(HMODULE module, int type, const std::string& key, HICON icon);
// The image-less stock cursor of a number.
HCURSOR Stock_Cursor(int id);
// The number Cursor_Id reports.
void Set_Icon_Id(HICON icon, int id);

}  // namespace win::detail
