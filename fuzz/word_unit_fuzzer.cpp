// Feeds arbitrary text (UTF-16 from the input bytes) to the word unit and to text ranges over
// it, and checks that the unit boundaries are ordered and complete, that moves stay inside the
// text and report what they did, and that whole-word searches only find whole words.

#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/dom.h"
#include "browser/element_text.h"
#include "browser/word_unit.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

  const std::vector<int32_t> bounds = browser::Word_Boundaries(text);
  Check(!bounds.empty() && bounds.front() == 0 && bounds.back() == static_cast<int32_t>(text.size()));
  for (size_t i = 1; i < bounds.size(); ++i) Check(bounds[i - 1] < bounds[i]);

  // The same characters as a page's body text, through the renderer and a text range.
  auto root = std::make_unique<browser::Node>();
  root->tag = "HTML";
  auto& body = root->Append(std::make_unique<browser::Node>());
  body.tag = "BODY";
  auto& run = body.Append(std::make_unique<browser::Node>());
  run.text = text;
  auto document = browser::Make<browser::HtmlDocument>(u"file:///fuzz.htm", std::move(root));
  const std::u16string& rendered = document->Get_Body_Text();
  const int32_t length = static_cast<int32_t>(rendered.size());
  browser::Ref<browser::TxtRange> range = browser::Make<browser::TxtRange>(document, 0, length);
  const char16_t* units[] = {u"word", u"character", u"textedit"};
  for (size_t i = 0; i < size && i < 64; ++i) {
    const int32_t count = static_cast<int8_t>(data[i]) / 8;
    int32_t moved = 0;
    const int32_t start = range->Get_Start(), end = range->Get_End();
    if (data[i] & 1) {
      range->moveStart(units[data[i] % 3], count, moved);
      Check(count >= 0 ? (moved >= 0 && moved <= count) : (moved <= 0 && moved >= count));
      Check((moved == 0) == (range->Get_Start() == start));
    } else {
      range->moveEnd(units[data[i] % 3], count, moved);
      Check((moved == 0) == (range->Get_End() == end));
    }
    Check(0 <= range->Get_Start() && range->Get_Start() <= range->Get_End() && range->Get_End() <= length);
  }
  // Whole-word, case-sensitive search for a piece of the text itself.
  if (length > 0) {
    const size_t at = data[0] % rendered.size();
    const std::u16string needle = rendered.substr(at, 1 + data[size - 1] % 8);
    browser::Ref<browser::TxtRange> all = browser::Make<browser::TxtRange>(document, 0, length);
    bool found = false;
    all->findText(needle, 0, browser::kFindWholeWord | browser::kFindMatchCase, found);
    if (found) {
      Check(rendered.compare(all->Get_Start(), needle.size(), needle) == 0);
      Check(!(browser::Is_Word_Character_At(needle, 0) && all->Get_Start() > 0 &&
              browser::Is_Word_Character_At(rendered, all->Get_Start() - 1)));
    }
  }
  return 0;
}
