/*
 * Reads whole files up to a size cap and replaces files atomically. Reading opens without
 * blocking, refuses anything but a regular file, and grows a buffer from the file's stated size
 * until end of file. Writing first deletes leftover temporaries of writers that no longer run. It
 * then writes to an O_TMPFILE file that is named only once flushed, or else to a named temporary.
 * The temporary is renamed over the target and the folder flushed. Temporary names carry the
 * writer's process id and a per-process counter, which is how stale ones are recognised.
 */
#include "base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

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

// A path with no slash lives in the current folder, one whose only slash is the first lives in the
// root: "a" gives ".", "/a" gives "/", "x/y/a" gives "x/y".
std::string Folder_Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::nullopt_t Fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return std::nullopt;
}

// Whole mebibytes print as such: 1048576 gives "1 MiB", 4096 gives "4096 bytes".
std::string Size_Limit_Text(size_t max_bytes) {
  return max_bytes % (size_t{1} << 20) == 0 ? std::to_string(max_bytes >> 20) + " MiB"
                                            : std::to_string(max_bytes) + " bytes";
}

// Reads until the end, refusing more than max_bytes; size_hint is where the buffer starts.
std::optional<std::string> Read_All(int fd, size_t size_hint, std::string* why, size_t max_bytes) {
  const std::string too_large = "larger than " + Size_Limit_Text(max_bytes);
  if (size_hint > max_bytes) return Fail(why, too_large);
  // One byte beyond the hint, so a file of exactly the hinted size hits end of file without a
  // resize; at least 4096 for files that report size 0.
  std::string bytes(std::max<size_t>(size_hint + 1, 4096), '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used > max_bytes) return Fail(why, too_large);
      // Growth stops at max_bytes + 1, so filling that last byte proves the input is over the cap
      // without reading further. For standard input with a 1 MiB cap the buffer goes 4096, 8192,
      // up to 1048576, then 1048577; filling it fails the check above.
      bytes.resize(std::min(2 * bytes.size(), max_bytes + 1));
    }
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(why, std::strerror(errno));
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  // Needed when the starting 4096 bytes already exceed a small cap, since the loop can then reach
  // end of file with used above max_bytes.
  if (used > max_bytes) return Fail(why, too_large);
  bytes.resize(used);
  return bytes;
}

std::string Name_Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files are "<name>.tmp.<writer's process id>.<number>".
std::string Temporary_Prefix(const std::string& name) { return name + ".tmp."; }

// Atomic, so threads of one process draw distinct numbers for their temporaries.
std::atomic<unsigned> temporary_number{0};

std::string Next_Temporary_Name(const std::string& path) {
  return Temporary_Prefix(path) + std::to_string(::getpid()) + "." + std::to_string(temporary_number++);
}

// Removes the temporary files of the name whose writers no longer run.
void Remove_Stale_Temporaries(const std::string& folder, const std::string& name) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return;
  const std::string prefix = Temporary_Prefix(name);
  while (const dirent* item = ::readdir(listing)) {
    const std::string_view entry = item->d_name;
    if (!entry.starts_with(prefix)) continue;
    const std::string_view rest = entry.substr(prefix.size());
    pid_t writer = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
    // Only names made of the prefix, a positive decimal process id and then a dot are considered;
    // anything else is left alone.
    if (error != std::errc() || writer <= 0 || end == rest.data() + rest.size() || *end != '.') continue;
    // Signal 0 only tests that the process exists; EPERM means it exists but belongs to another
    // user.
    if (::kill(writer, 0) == 0 || errno == EPERM) continue;  // still writing
    ::unlinkat(::dirfd(listing), item->d_name, 0);
  }
  ::closedir(listing);
}

// A new named temporary file beside path, open for writing.
int Create_Temporary(const std::string& path, std::string& temporary) {
  // Retries only on a name clash, up to 100 times; any other open error returns -1 at once with
  // errno set.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = Next_Temporary_Name(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the anonymous file a temporary name beside path.
bool Link_Temporary(int fd, const std::string& path, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = Next_Temporary_Name(path);
    // Linking the /proc entry of the open descriptor gives an O_TMPFILE file a name;
    // AT_SYMLINK_FOLLOW makes linkat follow that link to the file itself.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  temporary.clear();
  return false;
}

// Writes the bytes, flushed, to a named temporary file beside path. The anonymous way writes
// them to an O_TMPFILE file and names it only once it is whole, so a writer killed meanwhile
// leaves nothing; it fails where the file system has no such files or /proc is missing, and
// the named way then writes a named temporary directly.
bool Write_Temporary(const std::string& path, std::string_view bytes, unsigned mode, bool anonymous,
                     std::string& temporary) {
  temporary.clear();
  // On the anonymous path temporary stays empty until the link succeeds, so the cleanup below
  // unlinks only a name this call created.
  const int fd = anonymous ? ::open(Folder_Of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                           : Create_Temporary(path, temporary);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && Write_All(fd, bytes) && ::fsync(fd) == 0;
  if (ok && anonymous) ok = Link_Temporary(fd, path, temporary);
  ok = ::close(fd) == 0 && ok;
  if (!ok && !temporary.empty()) ::unlink(temporary.c_str());
  return ok;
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
  // A folder can be opened read-only, so it is reported with EISDIR's message rather than as "not
  // a regular file".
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

bool Make_Private_Folders(const std::string& path) {
  if (path.empty()) return false;
  // Creates each prefix in turn, searching from index 1 so a leading slash yields no empty part:
  // "/a/b" tries "/a" then "/a/b". Existing folders keep their modes.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  // A non-folder already at the path passes mkdir with EEXIST, so this check catches it.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Is_Open_To_Others(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077) != 0;
}

bool Write_File_Atomically(const std::string& path, std::string_view bytes, unsigned mode) {
  const std::string folder = Folder_Of(path);
  Remove_Stale_Temporaries(folder, Name_Of(path));
  std::string temporary;
  // Anonymous first, named as the fallback; each attempt clears temporary first, so when both fail
  // no name is left to remove.
  if (!Write_Temporary(path, bytes, mode, true, temporary) && !Write_Temporary(path, bytes, mode, false, temporary))
    return false;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return false;
  const bool ok = ::fsync(folder_fd) == 0;
  ::close(folder_fd);
  return ok;
}

}  // namespace base
