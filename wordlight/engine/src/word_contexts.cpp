/*
 * Gathers, for one word of the word table, every occurrence of each of its variants in each frame,
 * fetching each as a context string from the page access. Keeps that list in step with index
 * events. Load_Contexts fills the list and Refresh_Contexts reloads the current word. The
 * index-based accessors map a list position back to its variant, frame and occurrence so the
 * context can be shown or located.
 */
#include "wordlight/word_contexts.h"

#include <algorithm>

namespace wordlight {
namespace {

bool Is_Ascii_Alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// Drops everything before the first ASCII letter or digit and turns CR and LF into spaces, so
// "\r\n, the\ncat" becomes "the cat". Text with no letter or digit gives an empty string.
std::string Clean_Context_Text(const std::string& text) {
  const auto first = std::find_if(text.begin(), text.end(), Is_Ascii_Alnum);
  std::string cleaned(first, text.end());
  std::replace_if(cleaned.begin(), cleaned.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return cleaned;
}

bool WordContexts::Load_Contexts(const std::string& word) {
  // Asking again for the loaded word does nothing and returns false, which is why Refresh_Contexts
  // clears first.
  if (word == word_) return false;
  // Clearing before the lookups leaves the list empty when the table or the word is missing.
  Clear();
  const WordTable* table = window_.Get_Word_Table();
  if (!table) return false;
  const int32_t before = preferences_.Words_Before();
  const int32_t after = preferences_.Words_After();
  const WordEntry* entry = table->Find(word);
  if (!entry) return false;
  word_ = word;
  std::vector<std::string> slots;
  for (const auto& variant : entry->Get_Variants()) {
    for (const FrameCount& frame : variant->record.frames) {
      // One slot per counted occurrence in the frame; a negative count gives no slots.
      slots.assign(static_cast<size_t>(std::max(frame.count, 0)), std::string());
      access_.Get_All_Contexts(variant->text, frame.frame, before, after, slots);
      // The library fills at most as many slots as it was given.
      slots.resize(static_cast<size_t>(std::max(frame.count, 0)));
      for (int32_t i = 0; i < frame.count; ++i)
        contexts_.push_back({variant->text, frame.frame, i, Clean_Context_Text(slots[static_cast<size_t>(i)])});
    }
  }
  return true;
}

bool WordContexts::Refresh_Contexts() {
  if (word_.empty()) return false;
  const std::string word = word_;
  Clear();
  return Load_Contexts(word);
}

void WordContexts::Clear() {
  word_.clear();
  contexts_.clear();
}

void WordContexts::Remove_Frame_Contexts(int32_t frame) {
  std::erase_if(contexts_, [frame](const WordContext& context) { return context.frame == frame; });
  // Once the last context is gone the word is forgotten too, so loading it again is not refused as
  // a repeat.
  if (contexts_.empty()) Clear();
}

void WordContexts::On_Index_Event(IndexEvent event, int32_t frame) {
  // Frame removal only filters the list, new words reload the current word, and any other event
  // empties the list.
  switch (event) {
    case FRAME_REMOVED:
      Remove_Frame_Contexts(frame);
      break;
    case WORDS_ADDED:
      Refresh_Contexts();
      break;
    default:
      Clear();
  }
}

WordContext WordContexts::Get(int i) const {
  if (i < 0 || i >= Count()) return {};
  return contexts_[static_cast<size_t>(i)];
}

void WordContexts::Show_Word_Context(int i) {
  if (i < 0 || i >= Count()) return;
  const WordContext& context = contexts_[static_cast<size_t>(i)];
  access_.Show_Context(context.variant, context.frame, context.occurrence, preferences_.Words_Before(),
                       preferences_.Words_After());
}

bool WordContexts::Get_Word_Context_Position(int i, int32_t& start, int32_t& length) {
  // start and length are zeroed first, so an out-of-range index leaves them at 0.
  start = length = 0;
  if (i < 0 || i >= Count()) return false;
  const WordContext& context = contexts_[static_cast<size_t>(i)];
  access_.Get_Context_Position(context.variant, context.frame, context.occurrence, preferences_.Words_Before(),
                               preferences_.Words_After(), start, length);
  return true;
}

}  // namespace wordlight
