// The readers of compiled resources from arbitrary bytes: dialog templates, icon and cursor
// images and their group directories. The first byte chooses the reader.

#include <cstddef>
#include <cstdint>

#include "gdi/wingdi.h"
#include "win/dialog.h"
#include "win/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t reader = data[0] % 5;
  ++data;
  --size;
  switch (reader) {
    case 0: {
      win::Dialog_Template t;
      if (win::Read_Dialog_Template(data, size, &t)) {
        for (const auto& item : t.items)
          if (item.creation_size && (item.creation_data < data || item.creation_data + item.creation_size > data + size))
            __builtin_trap();
      }
      break;
    }
    case 1:
    case 2: {
      HICON icon = CreateIconFromResourceEx(data, static_cast<DWORD>(size), reader == 1, 0x00030000, 0, 0, 0);
      if (icon) DestroyIcon(icon);
      break;
    }
    default:
      LookupIconIdFromDirectoryEx(data, static_cast<DWORD>(size), reader == 3, 0, 0, 0);
      break;
  }
  return 0;
}
