#pragma once
// An X server of one's own for tests and benchmarks: Xvfb on a display number it picks itself
// (-displayfd), its log in a temporary folder, stopped and cleaned up on destruction. A test
// that cannot start it must fail, not skip: CI has no other display.

#include <sys/types.h>

#include <string>
#include <vector>

namespace present {

class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // Starts a 1280x1024, 24-bit server with `extra` arguments (e.g. {"-extension", "MIT-SHM"});
  // false with one line in `error` when it does not come up within 30 seconds.
  bool Start(std::string* error, const std::vector<std::string>& extra = {});
  // ":N" once started.
  const std::string& Display_Name() const { return display_; }
  // The temporary folder (Xvfb's log is xvfb.log there); callers may put their own files in it.
  const std::string& Folder() const { return folder_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string folder_;
};

}  // namespace present
