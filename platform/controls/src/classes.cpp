// The one table of control classes, registered by family.

#include "classes.h"

#include "control.h"
#include "controls/commctrl.h"

namespace controls {

namespace {

// One registration row. families is a mask, and the row is registered when it shares any bit with
// the requested families.
struct Control_Class {
  const char* name;
  WNDPROC proc;
  int extra_bytes;
  LPCSTR cursor;
  UINT class_style;
  DWORD families;  // the ICC_ flags that register it
};

// Tooltips come with any one of these three families.
constexpr DWORD kTooltipFamilies = ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_TREEVIEW_CLASSES;

const Control_Class kClasses[] = {
    {WC_BUTTON, &Button_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS | CS_PARENTDC, ICC_STANDARD_CLASSES},
    {WC_STATIC, &Static_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS | CS_PARENTDC, ICC_STANDARD_CLASSES},
    {WC_LISTBOX, &List_Box_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS, ICC_STANDARD_CLASSES},
    {WC_COMBOLBOX, &Combo_List_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS | CS_SAVEBITS, ICC_STANDARD_CLASSES},
    {WC_COMBOBOX, &Combo_Box_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS | CS_PARENTDC, ICC_STANDARD_CLASSES},
    {WC_EDIT, &Edit_Proc, kExtraBytes, IDC_IBEAM, CS_DBLCLKS | CS_PARENTDC, ICC_STANDARD_CLASSES},
    {WC_SCROLLBAR, &Scroll_Bar_Proc, kExtraBytes, IDC_ARROW, CS_DBLCLKS | CS_PARENTDC, ICC_STANDARD_CLASSES},
    {UPDOWN_CLASS, &Up_Down_Proc, kExtraBytes, IDC_ARROW, 0, ICC_UPDOWN_CLASS},
    {TOOLTIPS_CLASS, &Tooltip_Proc, kExtraBytes, IDC_ARROW, CS_SAVEBITS, kTooltipFamilies},
};

void Register_Families(DWORD families) {
  for (const Control_Class& c : kClasses) {
    if (!(c.families & families)) continue;
    WNDCLASS wc{};
    // Classes that already exist are skipped. Repeated calls, and families that overlap, therefore
    // register each class once.
    if (GetClassInfo(nullptr, c.name, &wc)) continue;
    // CS_GLOBALCLASS lets any module in the process create windows of these classes.
    wc.style = c.class_style | CS_GLOBALCLASS;
    wc.lpfnWndProc = c.proc;
    wc.cbWndExtra = c.extra_bytes;
    wc.hCursor = LoadCursor(nullptr, c.cursor);
    wc.lpszClassName = c.name;
    RegisterClass(&wc);
  }
}

// The standard classes exist as soon as the library is loaded, as dialogs expect them.
struct Standard_Classes {
  // The static object's constructor runs when the library is loaded, before any explicit
  // initialisation call.
  Standard_Classes() { Register_Families(ICC_STANDARD_CLASSES); }
} g_standard_classes;

}  // namespace

}  // namespace controls

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // dwSize must match exactly. Otherwise nothing is registered and the answer is FALSE.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  controls::Register_Families(init->dwICC);
  return TRUE;
}

void InitCommonControls() {
  controls::Register_Families(ICC_WIN95_CLASSES);
}
