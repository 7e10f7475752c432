// The knowledge-base commands with arbitrary argument vectors (NUL-separated) over a
// knowledge base of the harness's own: every run ends with status 0, 1 or 2, and a refused
// command prints nothing. Commands that read or write other files are left out.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "quillex/cli.h"

// The knowledge base of this process, removed with its journal files when it ends.
struct KbFile {
  const std::string path = "/tmp/quillex-kb-cli-fuzz-" + std::to_string(getpid()) + ".DUriv";
  ~KbFile() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KbFile file;
  const std::string& kb = file.path;
  std::vector<std::string> args = {"kb", "--kb", kb};
  args.emplace_back();
  for (size_t i = 0; i < size && args.size() < 40; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  for (const std::string& arg : args)
    if (arg == "import" || arg.starts_with("--output") || arg.starts_with("--text-file") || arg.starts_with("--kb=") ||
        (arg == "--kb" && &arg != &args[1]))
      return 0;
  std::ostringstream out, err;
  const int status = quillex::Run(args, out, err);
  if (status < 0 || status > 2) __builtin_trap();
  if (status == 2 && !out.str().empty()) __builtin_trap();
  return 0;
}
