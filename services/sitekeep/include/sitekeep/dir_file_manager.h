#pragma once
// Sitekeep: where each user's data lives and where the product is installed.
// The user's folder is $QUILLEX_HOME when set; otherwise the knowledge base and dictionaries
// live in $XDG_DATA_HOME/quillex (~/.local/share/quillex) and the preferences and UI state in
// $XDG_CONFIG_HOME/quillex (~/.config/quillex). The installation folder is
// $QUILLEX_INSTALL_DIR when set, else the folder of the library that holds this code.

#include <string>
#include <vector>

#include "base/windef.h"

namespace sitekeep {

class DirFileManager {
 public:
  // The calling module's instance (may be null); made on the stack for each use.
  explicit DirFileManager(HINSTANCE instance);

  // Creates the user's folders (mode 0700; folders that exist keep theirs), copies "init.DUriv" and "init.Dictionaries" from the
  // installation folder when the user has no knowledge base or dictionaries yet, and creates
  // or updates the knowledge-base file. False when any of it fails.
  bool Init_Storage_For_Current_User() const;

  // The user's folders that exist and that other users may read or enter.
  std::vector<std::string> Get_Folders_Open_To_Others() const;

  std::string Get_User_Directory() const;
  std::string Get_User_KB_File() const;
  std::string Get_User_Preferences_File() const;
  std::string Get_User_Dictionaries_File() const;
  std::string Get_User_UI_State_File() const;
  std::string Get_Base_Directory() const;
  // The knowledge-base manager program.
  std::string Get_KB_Explorer();
  // The add-on's help page.
  std::string Get_Browser_Help() const;

  // Free space, in whole megabytes, of the disk that holds path (or its nearest existing
  // folder); 0 when it cannot be told.
  static DWORD Get_Meg_Free_Disk_Space(const char* path);

 private:
  std::string Get_User_Config_Directory() const;

  HINSTANCE instance_;
};

// The manager's splash screen. There is no window system to show it on yet: both do nothing.
void Show_Splash(UINT bitmap_id, HINSTANCE instance);
void Hide_Splash(UINT delay_ms);

}  // namespace sitekeep
