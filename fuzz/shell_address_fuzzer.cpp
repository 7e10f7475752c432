// Opens arbitrary addresses (text up to the first NUL) the way an address taken from data is
// opened, with opening recorded instead of done: whatever the address, the only thing ever
// started is the document opener, never a program named by the address.

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "system/shell.h"

namespace {

// The record of what would have been started, removed when the process ends.
struct RecordFile {
  const std::string path = "/tmp/quillex-shell-fuzz-" + std::to_string(getpid());
  RecordFile() { ::setenv("QUILLEX_SHELL_RECORD", path.c_str(), 1); }
  ~RecordFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const RecordFile record;
  const std::string address(reinterpret_cast<const char*>(data), size);  // stops at the first NUL
  ::unlink(record.path.c_str());
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", address.c_str(), "-x", "/tmp", 1));
  std::ifstream in(record.path, std::ios::binary);
  const std::string started(std::istreambuf_iterator<char>(in), {});
  if (result > 32 ? !started.starts_with("xdg-open\t") : !started.empty()) __builtin_trap();
  // A local path handed over is a folder or a document, never a program.
  const std::string opened = started.empty() ? std::string() : started.substr(9, started.size() - 10);
  struct stat info {};
  if (opened.starts_with("/") && ::stat(opened.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_mode & 0111) != 0)
    __builtin_trap();
  return 0;
}
