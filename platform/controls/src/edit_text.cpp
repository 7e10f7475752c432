/*
 * Keeps the edit's text as bytes with "\r\n" line breaks, together with an anchor-and-caret
 * selection, one undo snapshot and a line table. Select and Replace_Selection change the selection
 * and text, and Layout rebuilds lines_. Line_Of, X_Of, Position_At and Widest all read lines_, so
 * Layout has to run after every text change before they are used. The undo snapshot holds one
 * earlier state, and Undo swaps it with the current one.
 */
#include "edit_text.h"

namespace controls {

namespace {

bool Is_Space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

void Edit_Text::Select(size_t anchor, size_t caret) {
  const auto clamp = [&](size_t p) {
    p = std::min(p, text_.size());
    // A position between '\r' and '\n' is moved back before the pair, so the caret never splits a
    // break.
    if (p > 0 && p < text_.size() && text_[p - 1] == '\r' && text_[p] == '\n') --p;
    return p;
  };
  anchor_ = clamp(anchor);
  caret_ = clamp(caret);
  typing_ = false;
}

void Edit_Text::Replace_Selection(std::string_view text, bool undoable, bool typing) {
  // A typed insertion right after another typed one, with nothing selected, keeps the earlier
  // snapshot. Typing "abc" therefore undoes as one step.
  const bool join = typing && typing_ && can_undo_ && !Has_Selection();
  if (undoable && !join) {
    undo_text_ = text_;
    undo_anchor_ = anchor_;
    undo_caret_ = caret_;
    can_undo_ = true;
  } else if (!undoable) {
    // A replacement that is not undoable drops any earlier snapshot, so Undo then does nothing.
    can_undo_ = false;
  }
  const size_t start = Start();
  text_.replace(start, End() - start, text);
  anchor_ = caret_ = start + text.size();
  typing_ = typing;
}

void Edit_Text::Set_Text(std::string_view text) {
  text_.assign(text);
  anchor_ = caret_ = 0;
  can_undo_ = false;
  typing_ = false;
}

bool Edit_Text::Undo() {
  if (!can_undo_) return false;
  // Swapping keeps the replaced state as the new snapshot, which is what lets undo act as redo.
  std::swap(text_, undo_text_);
  const size_t anchor = anchor_, caret = caret_;
  anchor_ = std::min(undo_anchor_, text_.size());
  caret_ = std::min(undo_caret_, text_.size());
  undo_anchor_ = anchor;
  undo_caret_ = caret;
  typing_ = false;
  return true;
}

size_t Edit_Text::Before(size_t position) const {
  if (position == 0) return 0;
  if (position >= 2 && text_[position - 2] == '\r' && text_[position - 1] == '\n') return position - 2;
  return position - 1;
}

size_t Edit_Text::After(size_t position) const {
  if (position >= text_.size()) return text_.size();
  if (text_[position] == '\r' && position + 1 < text_.size() && text_[position + 1] == '\n') return position + 2;
  return position + 1;
}

// Skips spaces backwards, then the word before them. For example, from the end of "foo bar", the
// result is 4.
size_t Edit_Text::Previous_Word(size_t position) const {
  position = std::min(position, text_.size());
  while (position > 0 && Is_Space(text_[position - 1])) --position;
  while (position > 0 && !Is_Space(text_[position - 1])) --position;
  return position;
}

size_t Edit_Text::Next_Word(size_t position) const {
  while (position < text_.size() && !Is_Space(text_[position])) ++position;
  while (position < text_.size() && Is_Space(text_[position])) ++position;
  return position;
}

size_t Edit_Text::Word_Start(size_t position) const {
  position = std::min(position, text_.size());
  while (position > 0 && !Is_Space(text_[position - 1])) --position;
  return position;
}

size_t Edit_Text::Word_End(size_t position) const {
  while (position < text_.size() && !Is_Space(text_[position])) ++position;
  return position;
}

// Single-line text is one line. Otherwise, paragraphs end at '\n' or "\r\n", while a lone '\r'
// stays inside its line. Each paragraph is wrapped greedily when wrap_width is positive.
void Edit_Text::Layout(const Widths& widths, int wrap_width, bool multi_line) {
  lines_.clear();
  const size_t n = text_.size();
  if (!multi_line) {
    lines_.push_back(Line{0, n});
    return;
  }
  const auto width = [&](size_t i) { return widths[static_cast<unsigned char>(text_[i])]; };
  size_t paragraph = 0;
  while (true) {
    size_t end = paragraph;
    while (end < n && text_[end] != '\n' && !(text_[end] == '\r' && end + 1 < n && text_[end + 1] == '\n')) ++end;
    // Wrap the paragraph [paragraph, end): greedy, breaking after spaces.
    size_t line = paragraph;
    while (true) {
      if (wrap_width <= 0) {
        lines_.push_back(Line{line, end - line});
        break;
      }
      int x = 0;
      size_t j = line, after_space = 0;
      while (j < end) {
        const int w = width(j);
        // The j > line test keeps at least one character on each line, even one wider than the
        // wrap width.
        if (x + w > wrap_width && j > line) break;
        x += w;
        if (text_[j] == ' ') after_space = j + 1;
        ++j;
      }
      if (j >= end) {
        lines_.push_back(Line{line, end - line});
        break;
      }
      // The break falls after the last space that fit; with none, the word is cut at j.
      size_t cut = after_space > line ? after_space : j;
      if (text_[j] == ' ') {
        // Spaces at the wrap stay at the end of the line, however wide.
        cut = j;
        while (cut < end && text_[cut] == ' ') ++cut;
      }
      lines_.push_back(Line{line, cut - line});
      if (cut >= end) break;
      line = cut;
    }
    if (end >= n) break;
    paragraph = end + (text_[end] == '\r' ? 2 : 1);
    if (paragraph >= n) {
      lines_.push_back(Line{n, 0});  // the empty line after a final break
      break;
    }
  }
}

// Binary search for the last line starting at or before position, so a wrap point belongs to the
// following line. lines_ must not be empty.
size_t Edit_Text::Line_Of(size_t position) const {
  size_t low = 0, high = lines_.size();
  while (high - low > 1) {
    const size_t middle = (low + high) / 2;
    if (lines_[middle].start <= position)
      low = middle;
    else
      high = middle;
  }
  return low;
}

int Edit_Text::X_Of(const Widths& widths, size_t position) const {
  const Line& line = lines_[Line_Of(position)];
  const size_t end = std::min(position, line.start + line.length);
  int x = 0;
  for (size_t i = line.start; i < end; ++i) x += widths[static_cast<unsigned char>(text_[i])];
  return x;
}

size_t Edit_Text::Position_At(const Widths& widths, size_t line_index, int x) const {
  const Line& line = lines_[std::min(line_index, lines_.size() - 1)];
  int left = 0;
  for (size_t i = line.start; i < line.start + line.length; ++i) {
    const int w = widths[static_cast<unsigned char>(text_[i])];
    // A point left of a character's midpoint maps to before it, so a click rounds to the nearest
    // boundary.
    if (x < left + (w + 1) / 2) return i;
    left += w;
  }
  return line.start + line.length;
}

int Edit_Text::Widest(const Widths& widths) const {
  int widest = 0;
  for (const Line& line : lines_) {
    int x = 0;
    for (size_t i = line.start; i < line.start + line.length; ++i) x += widths[static_cast<unsigned char>(text_[i])];
    widest = std::max(widest, x);
  }
  return widest;
}

}  // namespace controls
