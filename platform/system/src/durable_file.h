#pragma once
// Files that survive a crash at any moment, and locks that serialise their changes.

#include <optional>
#include <string>

namespace sys {

// Creates the folder and its missing parents with mode 0700; true when it exists afterwards.
bool Make_Folders(const std::string& path);

// The whole file, or nothing when it cannot be read (a missing file reads as empty text when
// missing_is_empty).
std::optional<std::string> Read_Whole_File(const std::string& path, bool missing_is_empty);

// An exclusive lock on a lock file, held from construction to destruction; it serialises
// threads of one process as well as processes.
class File_Lock {
 public:
  explicit File_Lock(const std::string& path);
  ~File_Lock();
  File_Lock(const File_Lock&) = delete;
  File_Lock& operator=(const File_Lock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace sys
