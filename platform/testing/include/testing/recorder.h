#pragma once
// Message recording for window and control tests. Windows of the recording class log every
// message they receive and let a test answer some of them; Recorder::Watch subclasses any
// other window (a control) so that its messages are logged too, before its own procedure runs.
// Each entry says whether the message was posted (retrieved from the queue) or sent.
// Tests run on one thread; the log is guarded anyway, as windows of other threads may record.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/test_presenter.h"
#include "win/headless.h"
#include "win/winuser.h"

namespace test {

struct Entry {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  bool posted = false;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class Recorder {
 public:
  static Recorder& Get() {
    static Recorder recorder;
    return recorder;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
    handler_ = nullptr;
  }
  // Forgets the log only, keeping the handler.
  void Clear_Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
  }
  void Set_Handler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
  }
  std::vector<Entry> Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // The messages from `messages` that reached the windows, in order, as (window, message).
  std::vector<std::pair<HWND, UINT>> Only(std::initializer_list<UINT> messages) {
    std::vector<std::pair<HWND, UINT>> out;
    for (auto& e : Log()) {
      for (UINT m : messages) {
        if (e.message == m) out.emplace_back(e.hwnd, e.message);
      }
    }
    return out;
  }
  std::vector<Entry> Of(UINT message) {
    std::vector<Entry> out;
    for (auto& e : Log()) {
      if (e.message == message) out.push_back(e);
    }
    return out;
  }
  // The recording class's procedure: logs, asks the handler, else the default procedure.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (auto result = Get().Record(hwnd, message, wparam, lparam)) return *result;
    return DefWindowProc(hwnd, message, wparam, lparam);
  }
  // Logs the messages of an existing window (a control) ahead of its own procedure; the
  // handler may answer them instead. Lasts for the window's life.
  void Watch(HWND hwnd) {
    WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      watched_[hwnd] = own;
    }
    SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Watch_Proc));
  }

 private:
  std::optional<LRESULT> Record(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      log_.push_back(Entry{hwnd, message, wparam, lparam, win::In_Posted_Message()});
      handler = handler_;
    }
    if (handler) return handler(hwnd, message, wparam, lparam);
    return std::nullopt;
  }
  static LRESULT CALLBACK Watch_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto& r = Get();
    WNDPROC own;
    {
      std::lock_guard<std::mutex> lock(r.mutex_);
      own = r.watched_[hwnd];
      if (message == WM_NCDESTROY) r.watched_.erase(hwnd);
    }
    if (auto result = r.Record(hwnd, message, wparam, lparam)) return *result;
    return CallWindowProc(own, hwnd, message, wparam, lparam);
  }

  std::mutex mutex_;
  std::vector<Entry> log_;
  Handler handler_;
  std::map<HWND, WNDPROC> watched_;
};

// Registers the recording class once under `name` with the given class style and brush.
inline const char* Recording_Class(const char* name = "TestRecorder", UINT style = 0, HBRUSH brush = nullptr) {
  WNDCLASS wc{};
  if (!GetClassInfo(nullptr, name, &wc)) {
    wc.style = style;
    wc.lpfnWndProc = &Recorder::Proc;
    wc.lpszClassName = name;
    wc.hbrBackground = brush;
    wc.cbWndExtra = 16;
    RegisterClass(&wc);
  }
  return name;
}

inline HBRUSH System_Brush(int colour_index) {
  return reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(colour_index + 1));
}

// Installs the test presenter; destroys the windows a test left and forgets what it recorded.
struct Cleanup {
  Test_Presenter presenter;
  Cleanup() { Recorder::Get().Clear(); }
  ~Cleanup() {
    for (HWND top : win::Top_Level_Windows()) DestroyWindow(top);
    win::Run_Until_Idle();
    Recorder::Get().Clear();
  }
};

}  // namespace test
