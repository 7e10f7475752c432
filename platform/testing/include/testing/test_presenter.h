#pragma once
// A presenter for the window system's own tests: the test clock, a record of every notification
// and an answer for idle modal loops.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "win/headless.h"
#include "win/presenter.h"

namespace test {

struct Notice {
  std::string what;  // "created", "shown", "hidden", "moved", "destroyed", "text", "damaged", ...
  HWND window;
  RECT rect;  // of "moved" and "damaged"
  DWORD thread;
};

class Test_Presenter : public win::Presenter {
 public:
  Test_Presenter() { win::Install_Presenter(this); }
  ~Test_Presenter() override {
    if (win::Installed_Presenter() == this) win::Install_Presenter(nullptr);
  }

  std::vector<Notice> Notices() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notices_;
  }
  // The notices of one kind about one window (any window with nullptr).
  std::vector<Notice> Of(const std::string& what, HWND window = nullptr) {
    std::vector<Notice> out;
    for (auto& n : Notices()) {
      if (n.what == what && (!window || n.window == window)) out.push_back(n);
    }
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.clear();
  }
  std::function<bool(HWND)> modal_idle;
  std::vector<int> descriptors;
  std::function<void(int)> descriptor_ready;

  bool Uses_Real_Clock() const override { return false; }
  void Window_Created(HWND w) override { Add("created", w); }
  void Window_Shown(HWND w, bool shown) override { Add(shown ? "shown" : "hidden", w); }
  void Window_Moved(HWND w, const RECT& r) override { Add("moved", w, r); }
  void Window_Destroyed(HWND w) override { Add("destroyed", w); }
  void Window_Text_Changed(HWND w) override { Add("text", w); }
  void Surface_Damaged(HWND w, const RECT& r) override { Add("damaged", w, r); }
  void Cursor_Changed(HCURSOR) override { Add("cursor", nullptr); }
  void Capture_Changed(HWND w) override { Add("capture", w); }
  std::vector<int> Wait_Descriptors() override { return descriptors; }
  void Descriptor_Ready(int fd) override {
    if (descriptor_ready) descriptor_ready(fd);
  }
  bool Modal_Idle(HWND modal) override { return modal_idle && modal_idle(modal); }
  void Clipboard_Text_Set(const std::string&) override {}
  bool Clipboard_Text_Get(std::string*) override { return false; }

 private:
  void Add(const char* what, HWND w, RECT r = {}) {
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.push_back(Notice{what, w, r, win::Current_Thread_Id()});
  }
  std::mutex mutex_;
  std::vector<Notice> notices_;
};

}  // namespace test
