/*
 * Carries window messages between processes of one user over Unix stream sockets in the runtime
 * folder, one socket per process named by its id. Start binds this process's socket, starts a
 * listener thread and installs the transport as the handler of foreign windows; Stop wakes the
 * listener through a pipe and removes the socket. Each outgoing call connects anew to the process
 * owning the window, writes a Request and optional payload, and reads an Answer and optional text
 * under one deadline. The listener gives each connection to a detached thread running Serve, at
 * most kMaxServingThreads at once.
 */
#include "system/message_transport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "win/foreign.h"
#include "win/winuser.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every Request and Answer starts with kMagic, and a mismatch ends the exchange; payloads are
// limited to 16 << 20 = 16,777,216 bytes.
constexpr uint32_t kMagic = 0x51584D31;  // "QXM1"
constexpr uint32_t kMaxPayload = 16u << 20;
// How long a request may take to arrive once connected, and how long the quick queries wait.
constexpr DWORD kRequestArrivalMs = 5000;
// Limit for Is_Window, Show_Window and Set_Foreground_Window, both for the call and for the
// request sent.
constexpr DWORD kQueryMs = 2000;
// A post waits this long for its receipt; after that it stays queued in the peer's socket.
constexpr DWORD kPostReceiptMs = 1000;
// At most this many threads serve incoming requests at once (each may wait for a busy window
// thread); further connections wait in the socket's backlog until one is free.
constexpr int kMaxServingThreads = 8;

enum class Kind : uint32_t { kPost = 1, kSend, kCopyData, kIsWindow, kShowWindow, kSetForeground, kSendText };

// Written and read as raw bytes of sizeof(Request), so both processes must use this same layout.
struct Request {
  uint32_t magic;
  uint32_t kind;
  uint64_t window;
  uint64_t sender;
  uint64_t wparam;
  int64_t lparam;
  uint64_t data;
  uint32_t message;
  uint32_t timeout_ms;
  uint32_t payload_size;
  uint32_t reserved;
};

struct Answer {
  uint32_t magic;
  uint32_t ok;
  int64_t result;
  uint32_t payload_size;  // text that follows (WM_GETTEXT)
  uint32_t reserved;
};

// No deadline means waiting without limit; Wait_Ready then polls with -1.
std::optional<Clock::time_point> Deadline_After(DWORD ms) {
  if (ms == win::kInfinite) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(ms);
}

// Waits for the socket to become ready; false at the deadline or on error.
bool Wait_Ready(int fd, short events, const std::optional<Clock::time_point>& deadline) {
  for (;;) {
    int wait_ms = -1;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      // Clamped to 2^30 ms so the cast to int cannot overflow; the loop recomputes what is left
      // after each wake.
      wait_ms = static_cast<int>(std::min<long long>(left, 1 << 30));
    }
    pollfd ready{fd, events, 0};
    int result = poll(&ready, 1, wait_ms);
    if (result > 0) return true;
    if (result < 0 && errno != EINTR) return false;
  }
}

bool Write_All(int fd, const void* data, size_t size, const std::optional<Clock::time_point>& deadline) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into a -1 return instead of SIGPIPE.
    ssize_t n = send(fd, bytes, size, MSG_NOSIGNAL);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!Wait_Ready(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool Read_All(int fd, void* data, size_t size, const std::optional<Clock::time_point>& deadline) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = recv(fd, bytes, size, 0);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!Wait_Ready(fd, POLLIN, deadline)) return false;
    } else {
      return false;  // closed by the peer, or an error
    }
  }
  return true;
}

// For process 4242 this gives <folder>/4242.sock.
std::string Socket_Path(const std::string& folder, DWORD pid) {
  return folder + "/" + std::to_string(pid) + ".sock";
}

bool Fill_Address(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  // The path and its terminating zero must fit in sun_path; a longer path is refused rather than
  // cut.
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool Is_Running(DWORD pid) {
  // Signal 0 only checks existence; EPERM means the process exists under another user. Pid 0 is
  // excluded because kill would address the process group.
  return pid != 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

HWND Window_Of(uint64_t value) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// Serves one incoming request on its own thread.
void Serve(int fd) {
  // One deadline covers both the header and the payload.
  auto arrival = Deadline_After(kRequestArrivalMs);
  Request request;
  Answer answer{kMagic, 0, 0, 0, 0};
  std::string payload;
  bool received =
      Read_All(fd, &request, sizeof request, arrival) && request.magic == kMagic && request.payload_size <= kMaxPayload;
  if (received) {
    payload.resize(request.payload_size);
    received = Read_All(fd, payload.data(), payload.size(), arrival);
  }
  HWND window = received ? Window_Of(request.window) : nullptr;
  // A window that is not local still gets an answer, with ok 0.
  if (received && win::Is_Local_Handle(window)) {
    LRESULT result = 0;
    bool ok = false;
    switch (static_cast<Kind>(request.kind)) {
      case Kind::kPost:
        ok = win::Deliver_Posted_Message(window, request.message, request.wparam, request.lparam);
        break;
      case Kind::kSend:
        ok = win::Deliver_Sent_Message(window, request.message, request.wparam, request.lparam, request.timeout_ms,
                                       &result);
        break;
      case Kind::kCopyData:
        ok = win::Deliver_Copy_Data(window, Window_Of(request.sender), request.data, payload, request.timeout_ms,
                                    &result);
        break;
      case Kind::kIsWindow:
        ok = IsWindow(window);
        break;
      case Kind::kShowWindow:
        ok = IsWindow(window);
        if (ok) result = ShowWindow(window, static_cast<int>(request.wparam));
        break;
      case Kind::kSetForeground:
        ok = SetForegroundWindow(window);
        break;
      case Kind::kSendText:
        ok = win::Deliver_Text_Message(window, request.message, request.wparam, &payload, request.timeout_ms, &result);
        // Only WM_GETTEXT sends text back; otherwise payload is cleared so payload_size stays 0.
        if (request.message != WM_GETTEXT || !ok) payload.clear();
        break;
    }
    answer.ok = ok ? 1 : 0;
    answer.result = result;
    if (static_cast<Kind>(request.kind) == Kind::kSendText) answer.payload_size = static_cast<uint32_t>(payload.size());
  }
  // Any fully read request is answered, even with ok 0, so the caller learns at once instead of
  // waiting out its deadline.
  if (received) {
    // A fresh deadline, since delivery may have used up the arrival one.
    auto deadline = Deadline_After(kRequestArrivalMs);
    if (Write_All(fd, &answer, sizeof answer, deadline) && answer.payload_size) {
      Write_All(fd, payload.data(), answer.payload_size, deadline);
    }
  }
  close(fd);
}

class MessageTransport : public win::ForeignWindows {
 public:
  bool Start() {
    std::lock_guard lock(mutex_);
    if (listen_fd_ >= 0) return true;
    folder_ = sys::Runtime_Folder();
    if (folder_.empty()) return false;
    // Sockets of dead processes are removed before this process binds its own.
    sys::Remove_Stale_Sockets();
    path_ = Socket_Path(folder_, static_cast<DWORD>(getpid()));
    sockaddr_un address;
    if (!Fill_Address(path_, &address)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unlink(path_.c_str());  // a socket under this process's id is an earlier process's
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0 ||
        pipe2(wake_, O_CLOEXEC) != 0) {
      close(fd);
      unlink(path_.c_str());
      return false;
    }
    listen_fd_ = fd;
    // The descriptors are captured by value so the listener never reads members guarded by mutex_.
    listener_ = std::thread([this, fd, wake = wake_[0]] { Listen(fd, wake); });
    win::Set_Foreign_Windows(this);
    return true;
  }

  void Stop() {
    std::lock_guard lock(mutex_);
    if (listen_fd_ < 0) return;
    // Outgoing calls stop coming here first; then the pipe wakes a listener in poll, and stopping_
    // wakes one waiting for a free serving slot.
    win::Set_Foreign_Windows(nullptr);
    char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    {
      std::lock_guard serving_lock(serving_mutex_);
      stopping_ = true;
    }
    serving_free_.notify_all();
    // Serving threads are not joined and may still run after Stop.
    listener_.join();
    {
      std::lock_guard serving_lock(serving_mutex_);
      // Reset so a later Start gets a working listener.
      stopping_ = false;
    }
    // Closed only after the join, so the listener never polls a closed descriptor.
    close(listen_fd_);
    close(wake_[0]);
    close(wake_[1]);
    listen_fd_ = -1;
    unlink(path_.c_str());
  }

  bool Post(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override {
    Request request = Make(Kind::kPost, window, message, wparam, lparam, 0);
    bool receipt_late = false;
    Answer answer;
    // With no answer in time, a request already written still counts as posted.
    if (Call(request, {}, kPostReceiptMs, &answer, &receipt_late)) return answer.ok != 0;
    return receipt_late;  // written into the peer's socket: it is delivered when the peer reads it
  }

  bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms, LRESULT* result) override {
    Answer answer;
    if (!Call(Make(Kind::kSend, window, message, wparam, lparam, timeout_ms), {}, timeout_ms, &answer, nullptr) ||
        !answer.ok) {
      return false;
    }
    if (result) *result = answer.result;
    return true;
  }

  bool Copy_Data(HWND window, HWND sender, const COPYDATASTRUCT& data, DWORD timeout_ms, LRESULT* result) override {
    // Refuses payloads over kMaxPayload, and a non-zero size with no data.
    if (data.cbData > kMaxPayload || (data.cbData && !data.lpData)) return false;
    Request request = Make(Kind::kCopyData, window, WM_COPYDATA, 0, 0, timeout_ms);
    request.sender = reinterpret_cast<uintptr_t>(sender);
    request.data = data.dwData;
    std::string_view bytes(static_cast<const char*>(data.lpData), data.cbData);
    Answer answer;
    if (!Call(request, bytes, timeout_ms, &answer, nullptr) || !answer.ok) return false;
    if (result) *result = answer.result;
    return true;
  }

  bool Send_Text(HWND window, UINT message, WPARAM wparam, std::string* text, DWORD timeout_ms,
                 LRESULT* result) override {
    if (text->size() > kMaxPayload) return false;
    Answer answer;
    std::string back;
    if (!Call(Make(Kind::kSendText, window, message, wparam, 0, timeout_ms), *text, timeout_ms, &answer, nullptr,
              &back) ||
        !answer.ok) {
      return false;
    }
    if (message == WM_GETTEXT) *text = std::move(back);
    if (result) *result = answer.result;
    return true;
  }

  BOOL Is_Window(HWND window) override { return Query(Kind::kIsWindow, window, 0, nullptr); }

  BOOL Show_Window(HWND window, int command) override {
    LRESULT was_visible = 0;
    // The peer's ShowWindow result, the earlier visibility, becomes the answer; a failed query
    // gives FALSE.
    return Query(Kind::kShowWindow, window, static_cast<WPARAM>(command), &was_visible) && was_visible;
  }

  BOOL Set_Foreground_Window(HWND window) override { return Query(Kind::kSetForeground, window, 0, nullptr); }

 private:
  static Request Make(Kind kind, HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD timeout_ms) {
    Request request{};
    request.magic = kMagic;
    request.kind = static_cast<uint32_t>(kind);
    request.window = reinterpret_cast<uintptr_t>(window);
    request.message = message;
    request.wparam = wparam;
    request.lparam = lparam;
    request.timeout_ms = timeout_ms;
    return request;
  }

  BOOL Query(Kind kind, HWND window, WPARAM wparam, LRESULT* result) {
    Answer answer;
    if (!Call(Make(kind, window, 0, wparam, 0, kQueryMs), {}, kQueryMs, &answer, nullptr) || !answer.ok) {
      return FALSE;
    }
    if (result) *result = answer.result;
    return TRUE;
  }

  // One request and its answer, all within timeout_ms. *written_only tells a caller whose
  // answer did not come in time that the request itself was delivered to the socket; text that
  // comes with the answer goes to *answer_payload.
  bool Call(Request request, std::string_view payload, DWORD timeout_ms, Answer* answer, bool* written_only,
            std::string* answer_payload = nullptr) {
    DWORD pid = win::Process_Of_Window(Window_Of(request.window));
    std::string folder = sys::Runtime_Folder();
    // Windows of this very process are refused here: they do not go through sockets.
    if (folder.empty() || pid == static_cast<DWORD>(getpid())) return false;
    std::string path = Socket_Path(folder, pid);
    if (!Is_Running(pid)) {
      unlink(path.c_str());  // left behind by a process that died
      return false;
    }
    sockaddr_un address;
    if (!Fill_Address(path, &address)) return false;
    // Non-blocking, so connect and every read and write can keep to the deadline through
    // Wait_Ready.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    auto deadline = Deadline_After(timeout_ms);
    request.payload_size = static_cast<uint32_t>(payload.size());
    bool connected;
    // A non-blocking connect fails with EAGAIN while the listener's backlog is full; it is retried
    // each millisecond until the deadline, or without end when there is none.
    while (!(connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) && errno == EAGAIN &&
           (!deadline || Clock::now() < *deadline)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the peer's backlog is full
    }
    bool written = connected && Write_All(fd, &request, sizeof request, deadline) &&
                   Write_All(fd, payload.data(), payload.size(), deadline);
    bool answered = written && Read_All(fd, answer, sizeof *answer, deadline) && answer->magic == kMagic;
    if (answered && answer->payload_size) {
      // The peer says how much follows: checked against what this side accepts before reading.
      answered = answer_payload && answer->payload_size <= kMaxPayload;
      if (answered) {
        answer_payload->resize(answer->payload_size);
        answered = Read_All(fd, answer_payload->data(), answer_payload->size(), deadline);
      }
    }
    // True when the whole request was written but no full answer came back.
    if (written_only) *written_only = written && !answered;
    close(fd);
    return answered;
  }

  void Listen(int listen_fd, int wake_fd) {
    for (;;) {
      pollfd ready[2] = {{listen_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      if (poll(ready, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // A wake byte ends the listener even when a connection is also waiting.
      if (ready[1].revents) return;
      int fd;
      {
        std::unique_lock serving_lock(serving_mutex_);
        // Blocks while kMaxServingThreads threads are serving; Stop sets stopping_ to end this
        // wait.
        serving_free_.wait(serving_lock, [&] { return serving_ < kMaxServingThreads || stopping_; });
        if (stopping_) return;
        // Accepted non-blocking so Serve's reads keep to its arrival deadline; a failed accept
        // just loops.
        fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        ++serving_;
      }
      // The thread frees its slot and wakes the listener when done; this stays valid because the
      // transport is never destroyed.
      std::thread([this, fd] {
        Serve(fd);
        {
          std::lock_guard serving_lock(serving_mutex_);
          --serving_;
        }
        serving_free_.notify_all();
      }).detach();
    }
  }

  // Serialises Start and Stop.
  std::mutex mutex_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::thread listener_;
  // Threads serving requests now; the listener waits for one to end when there are too many.
  std::mutex serving_mutex_;
  std::condition_variable serving_free_;
  int serving_ = 0;
  bool stopping_ = false;
  std::string folder_;
  // This process's socket path, unlinked by Stop.
  std::string path_;
};

// One transport for the process, never destroyed: serving threads may outlive a stop.
MessageTransport& Transport() {
  static auto* transport = new MessageTransport();
  return *transport;
}

}  // namespace

namespace sys {

bool Start_Message_Transport() {
  return Transport().Start();
}

void Stop_Message_Transport() {
  Transport().Stop();
}

int Remove_Stale_Sockets() {
  std::string folder = Runtime_Folder();
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    unsigned long pid = std::strtoul(entry->d_name, &end, 10);
    // Only names of the form <pid>.sock count: "123.sock" gives 123, while "abc.sock" and
    // "123.sockx" are skipped; pids above 32 bits are skipped so the cast to DWORD cannot wrap.
    if (end == entry->d_name || std::strcmp(end, ".sock") != 0 || pid == 0 || pid > 0xFFFFFFFFul) continue;
    // Returns how many sockets of processes no longer running were removed.
    if (!Is_Running(static_cast<DWORD>(pid)) && unlink((folder + "/" + entry->d_name).c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace sys
