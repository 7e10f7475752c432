#pragma once
// A window class whose procedure records every message and lets a test answer some of them.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "test_presenter.h"
#include "win/headless.h"
#include "win/winuser.h"

namespace test {

struct Entry {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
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
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Handler handler;
    {
      auto& r = Get();
      std::lock_guard<std::mutex> lock(r.mutex_);
      r.log_.push_back(Entry{hwnd, message, wparam, lparam});
      handler = r.handler_;
    }
    if (handler) {
      if (auto result = handler(hwnd, message, wparam, lparam)) return *result;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
  }

 private:
  std::mutex mutex_;
  std::vector<Entry> log_;
  Handler handler_;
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
