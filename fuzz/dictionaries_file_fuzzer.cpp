// Reads arbitrary bytes as a dictionaries file: reading must never crash or allocate more than
// the bytes allow, and a file that reads whole must write back to the same set.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wordlight/dictionaries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wordlight::DictionarySet set;
  if (!set.Parse(bytes)) return 0;
  const std::string written = set.Serialize();
  wordlight::DictionarySet again;
  if (!again.Parse(written) || again.Serialize() != written) __builtin_trap();
  return 0;
}
