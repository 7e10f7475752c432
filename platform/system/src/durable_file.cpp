/*
 * Holds an exclusive flock on a lock file, created with mode 0600, for the object's lifetime.
 */
#include "durable_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sys {

File_Lock::File_Lock(const std::string& path) {
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  // Retried when a signal interrupts the wait; other failures leave fd_ at -1.
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
}

File_Lock::~File_Lock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

}  // namespace sys
