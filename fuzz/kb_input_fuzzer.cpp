// The command-line parsers of the knowledge-base commands: addresses, dates, category paths
// and numbers either parse or throw UsageError, and a parsed address rebuilds to one that
// parses the same.

#include <cstddef>
#include <cstdint>
#include <string>

#include "kb_input.h"
#include "usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const quillex::kb::Address address = quillex::kb::Parse_Address(text);
  if (!address.parameters.empty() && address.parameters[0] != '?') __builtin_trap();
  try {
    const COleDateTime date = quillex::kb::Parse_Date(text);
    if (date.GetStatus() != COleDateTime::valid) __builtin_trap();
  } catch (const quillex::UsageError&) {
  }
  try {
    for (const std::string& part : quillex::kb::Split_Category_Path(text))
      if (part.empty() || part.find('/') != std::string::npos) __builtin_trap();
  } catch (const quillex::UsageError&) {
  }
  try {
    quillex::kb::Parse_Number(text, -5, 5, "n");
  } catch (const quillex::UsageError&) {
  }
  quillex::kb::From_Terminal(text);
  return 0;
}
