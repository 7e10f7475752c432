// Hive files are outside input: any text must parse without harm, and what the parser keeps
// must survive being written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "system/registry_hive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  sys::RegistryKey parsed = sys::Parse_Hive(text);
  std::string written = sys::Serialize_Hive(parsed);
  sys::RegistryKey reparsed = sys::Parse_Hive(written);
  if (!sys::Equal_Hives(parsed, reparsed) || sys::Serialize_Hive(reparsed) != written) std::abort();
  return 0;
}
