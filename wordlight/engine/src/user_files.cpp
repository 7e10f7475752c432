#include "wordlight/user_files.h"

namespace wordlight {

std::string Save_Failure_Text(const std::string& text, const UserPaths& paths) {
  const std::string folder = paths.Get_User_Directory();
  std::string shown = text + "\nLocation: " + folder;
  if (paths.Get_Meg_Free_Disk_Space(folder) > 1)
    shown += "\nPlease make sure that you have write permissions to this location.";
  else
    shown +=
        "\nPlease make sure that you have write permissions to this location and that there is at least 1 "
        "Mbyte of free space!";
  return shown;
}

void Report_Save_Failure(const std::string& text, const UserPaths& paths, MessageSink& messages) {
  messages.Show_Exclamation(Save_Failure_Text(text, paths));
}

}  // namespace wordlight
