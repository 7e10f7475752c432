#pragma once
// The resource script compiler: a script and the headers it includes, turned into compiled
// resources in the platform's layouts.
//
// The script language is the familiar one, in a subset: #include and #define (numbers and sums
// of names); DIALOG/DIALOGEX with STYLE, EXSTYLE, CAPTION, FONT, MENU and CLASS, and the controls
// CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, PUSHBOX, GROUPBOX, CHECKBOX,
// AUTOCHECKBOX, STATE3, AUTO3STATE, RADIOBUTTON, AUTORADIOBUTTON, EDITTEXT, LISTBOX, COMBOBOX,
// SCROLLBAR and ICON; MENU with POPUP, MENUITEM and MENUITEM SEPARATOR; STRINGTABLE;
// ACCELERATORS; BITMAP, ICON and CURSOR from PNG files (a cursor's hot spot may follow the file
// name: CURSOR "hand.png", 6, 0). Styles take "NOT style" to remove a default.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "layouts.h"

namespace rc {

struct Compiled {
  uint16_t type;
  uint16_t id;       // 0 for a named resource
  std::string name;  // upper case, empty for a numbered one
  Bytes data;
};

struct Compile_Result {
  std::vector<Compiled> resources;  // sorted by type, then number, then name
  std::set<std::string> inputs;     // the script, headers and pictures read (for the depfile)
};

// Compiles the script at `path`; headers are looked for beside the including file, then in
// `include_dirs`; picture files beside the script. Throws Script_Error.
Compile_Result Compile_Script(const std::string& path, const std::vector<std::string>& include_dirs);

// The numbers every script knows without a header: styles, control ids and virtual keys.
const std::map<std::string, int64_t>& Builtin_Names();

}  // namespace rc
