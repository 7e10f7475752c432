// Reads arbitrary bytes as a preferences file and as a UI-state file: reading must never crash,
// context sizes must stay within 1..10, and a record read whole must write back to the same
// record.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wordlight/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  wordlight::Preferences preferences;
  const bool whole = static_cast<bool>(wordlight::Parse_Preferences(bytes, preferences));
  if (preferences.Words_Before() < 1 || preferences.Words_Before() > 10) __builtin_trap();
  if (preferences.Words_After() < 1 || preferences.Words_After() > 10) __builtin_trap();
  if (whole) {
    wordlight::Preferences again;
    if (!wordlight::Parse_Preferences(wordlight::Serialize_Preferences(preferences), again) || !(again == preferences))
      __builtin_trap();
  }

  wordlight::UiState state;
  if (wordlight::Parse_Ui_State(bytes, state)) {
    wordlight::UiState again;
    if (!wordlight::Parse_Ui_State(wordlight::Serialize_Ui_State(state), again) || !(again == state)) __builtin_trap();
  }
  return 0;
}
