/*
 * Chooses how a program shows its windows. Start either strips "--snapshot FILE" and returns a
 * Snapshot_Session, or opens the X display and returns a Display_Session. A Display_Session
 * installs the X11 presenter for its own lifetime and runs an ordinary message loop. A
 * Snapshot_Session holds a Headless presenter, lets pending messages run, then saves the main
 * window. Both destroy the calling thread's top-level windows when they end.
 */
#include "present/start.h"

#include <cstdio>
#include <cstring>

#include "present/headless.h"
#include "present/x11.h"
#include "win/headless.h"

namespace present {
namespace {

void Destroy_Own_Windows() {
  DWORD me = win::Current_Thread_Id();
  for (HWND top : win::Top_Level_Windows()) {
    // IsWindow is checked again because destroying one window in this loop can take others in the
    // list with it.
    if (IsWindow(top) && GetWindowThreadProcessId(top, nullptr) == me) DestroyWindow(top);
  }
}

class Display_Session final : public Session {
 public:
  explicit Display_Session(std::unique_ptr<X11> x11) : x11_(std::move(x11)) { win::Install_Presenter(x11_.get()); }
  ~Display_Session() override {
    // Windows are destroyed while the presenter is still installed, and only then is the presenter
    // removed.
    Destroy_Own_Windows();
    win::Install_Presenter(nullptr);
  }
  const std::string& Snapshot_Path() const override { return none_; }
  int Run(HWND) override {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
  }

 private:
  std::unique_ptr<X11> x11_;
  std::string none_;
};

class Snapshot_Session final : public Session {
 public:
  Snapshot_Session(std::string path, std::string program) : path_(std::move(path)), program_(std::move(program)) {}
  ~Snapshot_Session() override { Destroy_Own_Windows(); }
  const std::string& Snapshot_Path() const override { return path_; }
  int Run(HWND main_window) override {
    screen_.Run_Until_Idle();
    if (!Headless::Save_Png(main_window, path_)) {
      std::fprintf(stderr, "%s: cannot write the snapshot %s\n", program_.c_str(), path_.c_str());
      return 1;
    }
    return 0;
  }

 private:
  Headless screen_;
  std::string path_;
  std::string program_;
};

}  // namespace

std::unique_ptr<Session> Start(int& argc, char** argv) {
  // The program name used in messages is argv[0] without its folders, or "program" when argc is 0.
  const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
  std::string program = slash ? slash + 1 : argc > 0 ? argv[0] : "program";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--snapshot") != 0) continue;
    if (i + 1 >= argc || argv[i + 1][0] == 0) {
      std::fprintf(stderr, "%s: --snapshot needs the name of the PNG file to write\n", program.c_str());
      return nullptr;
    }
    std::string path = argv[i + 1];
    // Shifts the rest of argv down by two, including the closing null pointer. For example, {p, a,
    // --snapshot, f.png, b} becomes {p, a, b} with argc 3.
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return std::make_unique<Snapshot_Session>(path, program);
  }
  std::string error;
  std::unique_ptr<X11> x11 = X11::Open(nullptr, &error);
  if (!x11) {
    std::fprintf(stderr, "%s: %s; run it with --snapshot FILE to save a picture of its window instead\n",
                 program.c_str(), error.c_str());
    return nullptr;
  }
  return std::make_unique<Display_Session>(std::move(x11));
}

}  // namespace present
