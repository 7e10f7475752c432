// Message boxes: modal, answered by the installed handler (the headless presenter's script) or by
// their default button.

#include "internal.h"

using namespace win::detail;

namespace win {

void Set_Message_Box_Handler(Message_Box_Handler handler) {
  Lock lock(St().mutex);
  St().message_box_handler = std::move(handler);
}

int Default_Message_Box_Answer(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, IDOK, IDOK},          // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},  // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, IDNO},
      {IDRETRY, IDCANCEL, IDCANCEL},
  };
  UINT set = type & MB_TYPEMASK;
  if (set >= std::size(kButtons)) set = MB_OK;
  UINT which = (type & MB_DEFMASK) >> 8;
  if (which > 2) which = 0;
  return kButtons[set][which];
}

}  // namespace win

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  win::Message_Box_Handler handler;
  {
    Lock lock(St().mutex);
    handler = St().message_box_handler;
  }
  if (!handler) return win::Default_Message_Box_Answer(type);
  return handler(owner, text ? text : "", caption ? caption : "Error", type);
}
