#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace base {
namespace {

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

std::nullopt_t Fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return std::nullopt;
}

std::string Size_Limit_Text(size_t max_bytes) {
  return max_bytes % (size_t{1} << 20) == 0 ? std::to_string(max_bytes >> 20) + " MiB"
                                            : std::to_string(max_bytes) + " bytes";
}

// Reads until the end, refusing more than max_bytes; size_hint is where the buffer starts.
std::optional<std::string> Read_All(int fd, size_t size_hint, std::string* why, size_t max_bytes) {
  const std::string too_large = "larger than " + Size_Limit_Text(max_bytes);
  if (size_hint > max_bytes) return Fail(why, too_large);
  std::string bytes(std::max<size_t>(size_hint + 1, 4096), '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) return Fail(why, too_large);
      bytes.resize(std::min(2 * bytes.size(), max_bytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(why, std::strerror(errno));
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  if (used > max_bytes) return Fail(why, too_large);
  bytes.resize(used);
  return bytes;
}

}  // namespace

std::optional<std::string> Read_Whole_File(const std::string& path, bool missing_is_empty, std::string* why,
                                           size_t max_bytes) {
  // Non-blocking, so that opening a pipe with no writer returns at once to be refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT && missing_is_empty) return std::string();
    return Fail(why, std::strerror(errno));
  }
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(why, error ? std::strerror(error) : "not a regular file");
  }
  std::optional<std::string> bytes = Read_All(fd, static_cast<size_t>(info.st_size), why, max_bytes);
  ::close(fd);
  return bytes;
}

std::optional<std::string> Read_Standard_Input(std::string* why, size_t max_bytes) {
  return Read_All(STDIN_FILENO, 0, why, max_bytes);
}

bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string temporary = path + ".tmp.XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && Write_All(fd, bytes) && ::fsync(fd) == 0;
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
