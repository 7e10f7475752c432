// The JSON import of the knowledge base: anything is either refused with a UsageError or
// accepted, and what is accepted comes back the same through export and import.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kb_input.h"
#include "usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillex::kb::Export parsed;
  try {
    parsed = quillex::kb::Parse_Json(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const quillex::UsageError&) {
    return 0;
  }
  const std::string json = quillex::kb::To_Json(parsed);
  const quillex::kb::Export again = quillex::kb::Parse_Json(json);
  if (quillex::kb::To_Json(again) != json) __builtin_trap();
  return 0;
}
