#pragma once
// The contexts of the word chosen in a window's index view: every occurrence of the word on
// the page with a few words before and after it, kept in step with the index as frames change.

#include <cstdint>
#include <string>
#include <vector>

#include "wordlight/context_access.h"
#include "wordlight/document_index.h"
#include "wordlight/index_window.h"
#include "wordlight/preferences.h"

namespace wordlight {

struct WordContext {
  std::string variant;      // the token as written on the page
  int32_t frame = -1;
  int32_t occurrence = -1;  // 0-based number of this occurrence of the variant in the frame
  std::string text;         // starts at a letter or digit, line breaks made spaces
  bool operator==(const WordContext&) const = default;
};

// A context text as shown: from its first ASCII letter or digit (empty without one), with
// every carriage return and line feed made a space.
std::string Clean_Context_Text(const std::string& text);

class WordContexts {
 public:
  // The preferences give the number of words before and after at each call.
  WordContexts(IndexWindow& window, ContextAccess& access, const Preferences& preferences)
      : window_(window), access_(access), preferences_(preferences) {}

  // Fills the list with the contexts of a word of the index, grouped by variant and then by
  // frame. False, changing nothing, when the word is the current one; false with an empty
  // list when the window has no record or the word is not in its index.
  bool Load_Contexts(const std::string& word);
  // Loads the current word again; false when there is none.
  bool Refresh_Contexts();
  void Clear();
  // Drops the contexts of one frame; when none is left the current word is cleared too.
  void Remove_Frame_Contexts(int32_t frame);
  // Follows the window's index: cleared, frame removed, words added, anything else clears.
  void On_Index_Event(IndexEvent event, int32_t frame);

  const std::string& Word() const { return word_; }
  int Count() const { return static_cast<int>(contexts_.size()); }
  // A default context (frame and occurrence -1) for a number out of range.
  WordContext Get(int i) const;

  void Show_Word_Context(int i);
  // False, with 0 and 0, for a number out of range.
  bool Get_Word_Context_Position(int i, int32_t& start, int32_t& length);

 private:
  IndexWindow& window_;
  ContextAccess& access_;
  const Preferences& preferences_;
  std::string word_;
  std::vector<WordContext> contexts_;
};

}  // namespace wordlight
