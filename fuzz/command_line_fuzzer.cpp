// Command lines come from outside (other programs, the shell): any bytes must split without
// harm, and splitting never makes more or longer words than the text holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "system/process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const std::string& word : sys::Split_Command_Line(line)) total += word.size() + 1;
  if (total > size + 1) std::abort();
  return 0;
}
