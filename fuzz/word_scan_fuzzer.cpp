// Drives the body and heading scans with arbitrary bytes, excluded ranges and frame removals,
// and checks that every total still adds up afterwards.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wordlight/word_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wordlight::WordTable table;
  wordlight::HeadingWords headings;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input is a series of commands, each a byte of operation, a byte of frame and a
  // chunk of text up to the next 0xFF byte.
  while (input.size() >= 2) {
    const uint8_t operation = static_cast<uint8_t>(input[0]);
    const int32_t frame = static_cast<int8_t>(input[1]) % 5;
    input.remove_prefix(2);
    const size_t end = std::min(input.find('\xFF'), input.size());
    const std::string_view text = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    switch (operation % 4) {
      case 0:
        table.Scan_Body_Text(text, {}, frame, [](const std::string&) {});
        break;
      case 1: {
        const int32_t start = text.empty() ? 0 : static_cast<uint8_t>(text[0]) - 8;
        const int32_t length = text.size() < 2 ? 1 : static_cast<uint8_t>(text[1]) % 64;
        table.Scan_Body_Text(text, {{start, length}, {start + 40, length}}, frame, nullptr);
        break;
      }
      case 2:
        wordlight::Scan_Heading_Text(text, headings);
        break;
      case 3:
        table.Remove_Frame(frame);
        break;
    }
    if (!table.Check_Invariants() || !wordlight::Check_Invariants(headings)) std::abort();
  }
  return 0;
}
