#pragma once
// Locks that serialise changes of files.

#include <string>

namespace sys {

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
