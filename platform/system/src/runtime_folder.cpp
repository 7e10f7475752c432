/*
 * Returns a per-user runtime folder: one named by the program's own environment variable, else
 * quillex under XDG_RUNTIME_DIR, else a /tmp folder carrying the user id. The folder is created
 * with mode 0700, and the result is empty unless lstat shows a real directory owned by this user;
 * group and other permission bits are cleared.
 */
#include "system/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace sys {

std::string Runtime_Folder() {
  std::string folder;
  if (const char* dir = std::getenv("QUILLEX_RUNTIME_DIR"); dir && *dir) {
    folder = dir;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    folder = std::string(runtime) + "/quillex";
  } else {
    folder = "/tmp/quillex-" + std::to_string(getuid());
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return std::string();
  if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return std::string();
  return folder;
}

}  // namespace sys
