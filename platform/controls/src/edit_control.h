#pragma once
// The edit control's window side: messages and input (edit.cpp), and drawing, scrolling and
// hit testing (edit_paint.cpp), over its Edit_Text.

#include <string>

#include "control.h"
#include "controls/edit.h"
#include "edit_text.h"

namespace controls {

class Edit : public Control {
 public:
  Edit(HWND hwnd, const CREATESTRUCT& create);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool Multi_Line() const { return Style() & ES_MULTILINE; }
  bool Read_Only() const { return Style() & ES_READONLY; }
  // Multi-line edits wrap words unless they scroll sideways.
  bool Wraps() const { return Multi_Line() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }

  // Changes made by the user or by messages: the limit, EN_UPDATE and EN_CHANGE, repainting.
  bool Insert(std::string_view text, bool typing);
  void Changed();
  void Notify(WORD code) { Command_Parent(Window(), code); }
  void Move_Caret(size_t position, bool extend);
  void Copy();
  void Paste();
  void Type(char ch);
  void On_Key(int virtual_key);
  LRESULT Get_Line(WPARAM line, LPARAM buffer) const;
  LRESULT Line_Index(WPARAM line) const;

  // edit_paint.cpp
  void Measure();
  void Relayout();
  RECT Format_Rect() const;
  int Visible_Lines() const;
  int Line_Shift(size_t line) const;  // ES_CENTER and ES_RIGHT: pixels before the line
  POINT Point_Of(size_t position) const;  // client coordinates of the caret's top
  size_t Position_At(POINT client) const;
  void Scroll_To_Caret();
  bool Scroll_Lines(int lines);
  bool Fits(const std::string& text) const;  // for edits that do not scroll
  void Paint(HDC dc);
  void Invalidate() { InvalidateRect(Window(), nullptr, TRUE); }

  Edit_Text text_;
  Edit_Text::Widths widths_{};        // the font's advances
  Edit_Text::Widths shown_widths_{};  // as shown: every character a password character's
  int line_height_ = 13;
  size_t limit_;
  int first_line_ = 0;  // multi-line: the top line shown
  int x_offset_ = 0;    // pixels scrolled sideways
  int left_margin_ = 1, right_margin_ = 1;
  bool focused_ = false;
  bool selecting_ = false;  // the left button is down and the mouse captured
  bool modified_ = false;
  char password_ = 0;
};

}  // namespace controls
