// Feeds the command-line front end arbitrary argument vectors (NUL-separated) naming files
// that do not exist, to check option parsing and its errors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "quillex/cli.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The user's files (dictionaries read by index) are looked for where none can exist, not even
  // for root: under a device, so commands that save fail instead of making folders.
  ::setenv("QUILLEX_HOME", "/dev/null/quillex-fuzz-home", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args(1);
  for (size_t i = 0; i < size && args.size() < 64; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  // Only files under a folder that does not exist, so the run never reads the machine's files.
  for (std::string& arg : args)
    if (!arg.empty() && arg[0] != '-' && arg != "index" && arg != "contexts" && arg != "select" && arg != "position" &&
        arg != "prefs" && arg != "show")
      arg = "/nonexistent-quillex-fuzz/" + arg;
  std::ostringstream out, err;
  const int status = quillex::Run(args, out, err);
  if (status != 0 && status != 2) __builtin_trap();
  if (status == 2 && !out.str().empty()) __builtin_trap();
  return 0;
}
