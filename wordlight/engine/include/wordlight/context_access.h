#pragma once
// The page-access calls the word contexts need of a browser window: find, show and locate the
// contexts of a word's occurrences. The page-access library implements it over the browser's
// documents; tests use a small page model of their own.

#include <cstdint>
#include <string>
#include <vector>

namespace wordlight {

class ContextAccess {
 public:
  virtual ~ContextAccess() = default;
  // Fills the slots, in document order, with the contexts of successive occurrences of the
  // variant in the frame's document (before words before it, after words after it); at most
  // as many as there are slots, the rest left empty.
  virtual void Get_All_Contexts(const std::string& variant, int32_t frame, int32_t before, int32_t after,
                                std::vector<std::string>& slots) = 0;
  // Scrolls to and selects that occurrence's context in the page.
  virtual void Show_Context(const std::string& variant, int32_t frame, int32_t occurrence, int32_t before,
                            int32_t after) = 0;
  // The word start count and word length of that occurrence's context; when it cannot be
  // found, those of the document's non-empty selection, or 0 and 0.
  virtual void Get_Context_Position(const std::string& variant, int32_t frame, int32_t occurrence, int32_t before,
                                    int32_t after, int32_t& start, int32_t& length) = 0;
};

}  // namespace wordlight
