#pragma once
// The text of an edit control apart from its window: the characters, the selection, one level
// of undo, word boundaries, and the display lines (hard line breaks and word wrapping).
// Positions are character offsets, 0 to Length(); a position never splits a "\r\n" pair.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace controls {

class Edit_Text {
 public:
  // The advance of each of the 256 characters, in pixels.
  using Widths = std::array<int, 256>;
  struct Line {
    size_t start;
    size_t length;  // without the line break
  };

  const std::string& Text() const { return text_; }
  size_t Length() const { return text_.size(); }

  size_t Anchor() const { return anchor_; }
  size_t Caret() const { return caret_; }
  size_t Start() const { return std::min(anchor_, caret_); }
  size_t End() const { return std::max(anchor_, caret_); }
  bool Has_Selection() const { return anchor_ != caret_; }
  std::string Selected() const { return text_.substr(Start(), End() - Start()); }
  // Clamps both ends to the text and off the middle of a line break.
  void Select(size_t anchor, size_t caret);

  // Replaces the selection, leaving the caret after the new text. `typing` joins consecutive
  // typed characters into one undo step; without `undoable` the step cannot be undone.
  void Replace_Selection(std::string_view text, bool undoable, bool typing = false);
  // New text, caret at the start, nothing to undo.
  void Set_Text(std::string_view text);
  // Undo swaps the text with the one before the last change, so a second undo redoes it.
  bool Can_Undo() const { return can_undo_; }
  bool Undo();
  void Empty_Undo() { can_undo_ = false; }

  // Word boundaries for Ctrl+arrows and double clicks.
  size_t Previous_Word(size_t position) const;
  size_t Next_Word(size_t position) const;
  size_t Word_Start(size_t position) const;
  size_t Word_End(size_t position) const;
  // The position one character before or after (a line break counts as one).
  size_t Before(size_t position) const;
  size_t After(size_t position) const;

  // Display lines: broken at line breaks, and wrapped at `wrap_width` pixels (0: no wrapping)
  // after spaces, or inside a word wider than the line. A single-line text is one line.
  void Layout(const Widths& widths, int wrap_width, bool multi_line);
  const std::vector<Line>& Lines() const { return lines_; }
  // The line holding a position (at a wrap, the line that starts there).
  size_t Line_Of(size_t position) const;
  // Pixels from the line's start to the position, and the position nearest to x on a line.
  int X_Of(const Widths& widths, size_t position) const;
  size_t Position_At(const Widths& widths, size_t line, int x) const;
  // The widest line in pixels.
  int Widest(const Widths& widths) const;

 private:
  std::string text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  std::string undo_text_;
  size_t undo_anchor_ = 0, undo_caret_ = 0;
  bool can_undo_ = false;
  bool typing_ = false;  // the last change was typing, ending at caret_
  std::vector<Line> lines_{Line{0, 0}};
};

}  // namespace controls
