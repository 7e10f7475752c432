// Compiled menu templates and accelerator tables from arbitrary bytes: both come from resource
// sections of modules, which are files.

#include <cstddef>
#include <cstdint>

#include "win/winuser.h"

namespace {

// Walks what was read, as drawing and tracking would.
int Walk(HMENU menu, int depth) {
  int count = GetMenuItemCount(menu);
  if (count < 0 || depth > 64) __builtin_trap();
  char text[256];
  for (int i = 0; i < count; ++i) {
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) Walk(sub, depth + 1);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HMENU menu = win::Load_Menu_Template(data, size)) {
    Walk(menu, 0);
    DestroyMenu(menu);
  }
  if (HACCEL table = win::Load_Accelerator_Resource(data, size)) {
    if (CopyAcceleratorTable(table, nullptr, 0) * 8 > static_cast<int>(size)) __builtin_trap();
    DestroyAcceleratorTable(table);
  }
  return 0;
}
