#pragma once
// Folders, and locks that serialise changes of files.

#include <string>

namespace sys {

// Creates the folder and its missing parents with mode 0700; true when it exists afterwards.
bool Make_Folders(const std::string& path);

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
