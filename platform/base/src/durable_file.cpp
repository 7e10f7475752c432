/*
 * Replaces a file in place. The bytes go to a uniquely named temporary beside it, which gets the
 * requested mode, is flushed to disk and is then renamed over the target. The folder is flushed
 * last so that the rename itself lasts. Any failure before the rename removes the temporary and
 * returns false.
 */
#include "base/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace base {
namespace {

// Loops over short writes and retries after EINTR; a write of zero bytes counts as failure, so the
// loop cannot spin.
bool Write_All(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string Folder_Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temporary = path + ".tmp.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && Write_All(fd, bytes) && ::fsync(fd) == 0;
  // The descriptor is closed whether or not the earlier steps succeeded, and a failed close fails
  // the whole write.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  const int folder = ::open(Folder_Of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  ok = ::fsync(folder) == 0;
  ::close(folder);
  return ok;
}

}  // namespace base
