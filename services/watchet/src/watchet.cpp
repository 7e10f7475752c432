/*
 * Watches a file through inotify on its folder and posts the configured window message when the
 * file's stat signature ends up different after a burst of events. FileWatch owns at most one
 * Watcher, built anew by each Start_Watch and kept only if its Start succeeds. The Watcher's
 * thread blocks until an event names the file, keeps draining until kQuietMs pass with no such
 * event, then compares the file's signature with the last one seen and with the one recorded by
 * I_Modified_It. Those two signatures are shared between the caller's thread and the watch thread
 * under mutex_.
 */
#include "watchet/watchet.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "win/winuser.h"

namespace watchet {
namespace {

// Events closer together than this are one burst: a save is several file-system events.
constexpr int kQuietMs = 40;

// What tells one state of the file from another: a save by rename brings a new inode, a write
// in place a new modification time or size.
struct Signature {
  // A path that cannot be stat'ed yields this default, so a file that stays missing compares equal
  // to itself and is not reported.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  // st_ctim also moves on attribute changes such as chmod, which IN_ATTRIB wakes the thread for.
  int64_t changed_ns = 0;
  bool operator==(const Signature&) const = default;
};

Signature Read_Signature(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return {};
  // Times become whole nanoseconds, e.g. tv_sec 2 and tv_nsec 5 give 2000000005.
  return {true,
          status.st_dev,
          status.st_ino,
          status.st_size,
          int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec,
          int64_t{status.st_ctim.tv_sec} * 1000000000 + status.st_ctim.tv_nsec};
}

}  // namespace

// The inotify watch on the file's folder and the thread that reads it.
class FileWatch::Watcher {
 public:
  Watcher(WatchDescription description, PostMessageFunction post)
      : description_(std::move(description)), post_(std::move(post)) {}

  // The thread is joinable only if Start got as far as launching it; the byte on the stop pipe
  // wakes its poll, and the join comes before the close so the thread never polls a closed
  // descriptor.
  ~Watcher() {
    if (thread_.joinable()) {
      const char stop = 1;
      [[maybe_unused]] const ssize_t ignored = ::write(stop_pipe_[1], &stop, 1);
      thread_.join();
    }
    for (int fd : {inotify_, stop_pipe_[0], stop_pipe_[1]})
      if (fd >= 0) ::close(fd);
  }

  bool Start() {
    const std::filesystem::path path(description_.path);
    name_ = path.filename().string();
    // inotify reports names relative to the watched folder, so only the file name is kept for
    // matching; "a.bin" with no folder watches ".".
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    // Non-blocking, so Drain_Events can read until the queue is empty instead of blocking on the
    // last read.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0 || ::pipe2(stop_pipe_, O_CLOEXEC) != 0) return false;
    if (::inotify_add_watch(inotify_, folder.c_str(),
                            IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_MODIFY |
                                IN_ATTRIB) < 0)
      return false;
    // Read before the thread starts: a change made before Start_Watch becomes the baseline and is
    // never reported.
    last_seen_ = Read_Signature(description_.path);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  // Report_Burst runs at least kQuietMs after the last event for the file, so calling this right
  // after the owner's write lands before that burst is judged.
  void I_Modified_It() {
    std::lock_guard<std::mutex> lock(mutex_);
    own_ = Read_Signature(description_.path);
    own_set_ = true;
  }

 private:
  // Waits for events; true when one concerned the file, false when told to stop.
  bool Wait_For_Change(int timeout_ms, bool& stop) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    // EINTR only retries; any other poll error ends the thread.
    if (ready < 0 && errno != EINTR) stop = true;
    // A timeout returns false, which ends the burst loop in Run.
    if (ready <= 0) return false;
    // Stop wins over pending events, so shutdown never posts.
    if (fds[1].revents) {
      stop = true;
      return false;
    }
    return Drain_Events();
  }

  bool Drain_Events() {
    alignas(inotify_event) char buffer[8192];
    bool concerned = false;
    for (;;) {
      const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Events about the folder itself have len 0; the name field is NUL-padded, so it compares
        // as a C string.
        if (event->len > 0 && name_ == event->name) concerned = true;
        // An overflow means events were lost, so the burst is treated as possibly concerning the
        // file and the signature comparison decides.
        if (event->mask & IN_Q_OVERFLOW) concerned = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return concerned;
  }

  void Run() {
    bool stop = false;
    while (!stop) {
      // -1 blocks with no timeout; wakeups for other files return false and loop back here.
      if (!Wait_For_Change(-1, stop)) continue;
      // Extends the burst while events for the file keep coming within kQuietMs: events at 0, 30
      // and 60 ms report at about 100 ms. Events only about other files also end it.
      while (!stop && Wait_For_Change(kQuietMs, stop)) {
      }
      if (!stop) Report_Burst();
    }
  }

  void Report_Burst() {
    const Signature now = Read_Signature(description_.path);
    bool report;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Posts only when the file differs from the last burst and is not exactly the owner's
      // recorded state; last_seen_ advances either way, so the owner's write becomes the new
      // baseline.
      report = now != last_seen_ && !(own_set_ && now == own_);
      last_seen_ = now;
    }
    if (report && post_) post_(description_.window, description_.message, 0, 0);
  }

  WatchDescription description_;
  PostMessageFunction post_;
  std::string name_;
  int inotify_ = -1;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  Signature last_seen_;
  Signature own_;
  bool own_set_ = false;
};

// Without an explicit poster, the window system's PostMessage delivers the message.
FileWatch::FileWatch() : FileWatch(PostMessage) {}

FileWatch::FileWatch(PostMessageFunction post) : post_(std::move(post)) {}

FileWatch::~FileWatch() { End_Watch(); }

// The old watch ends first, and watcher_ stays null when Start fails, so Is_Watching reports false
// after a failed start.
bool FileWatch::Start_Watch(const WatchDescription& description) {
  End_Watch();
  auto watcher = std::make_unique<Watcher>(description, post_);
  if (!watcher->Start()) return false;
  watcher_ = std::move(watcher);
  return true;
}

void FileWatch::I_Modified_It() {
  if (watcher_) watcher_->I_Modified_It();
}

// Resetting runs ~Watcher, which joins the thread, so nothing is posted after this returns.
void FileWatch::End_Watch() { watcher_.reset(); }

bool FileWatch::Is_Watching() const { return watcher_ != nullptr; }

}  // namespace watchet
