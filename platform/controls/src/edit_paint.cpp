// Edits: measuring, layout, scrolling, hit testing and drawing.

#include <algorithm>
#include <string>
#include <vector>

#include "classic.h"
#include "edit_control.h"

namespace controls {

// GetTextExtentExPoint fills running totals for all 256 codes in one call, so each width is the
// difference between neighbouring totals; code 0 takes its total as is. A tab is then made as wide
// as eight spaces.
void Edit::Measure() {
  HDC dc = GetDC(Window());
  HGDIOBJ old = SelectObject(dc, Font());
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  line_height_ = std::max(1, static_cast<int>(metrics.tmHeight));
  char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  int extents[256] = {};
  SIZE size;
  GetTextExtentExPoint(dc, all, 256, 0, nullptr, extents, &size);
  for (int i = 0; i < 256; ++i) widths_[static_cast<size_t>(i)] = extents[i] - (i > 0 ? extents[i - 1] : 0);
  widths_['\t'] = 8 * widths_[' '];
  SelectObject(dc, old);
  ReleaseDC(Window(), dc);
}

// The right margin never pushes right past left, and the one-pixel top inset never passes bottom,
// so the rectangle is never inverted.
RECT Edit::Format_Rect() const {
  RECT r;
  GetClientRect(Window(), &r);
  r.left += left_margin_;
  r.right = std::max(r.left, r.right - right_margin_);
  r.top = std::min(r.bottom, r.top + 1);
  return r;
}

void Edit::Relayout() {
  // In a password edit, every character is laid out as wide as the password character, so
  // wrapping, hit testing and the caret all match the drawn text.
  if (password_)
    shown_widths_.fill(widths_[static_cast<unsigned char>(password_)]);
  else
    shown_widths_ = widths_;
  const RECT format = Format_Rect();
  // A wrap width of 0 tells Layout not to wrap.
  text_.Layout(shown_widths_, Wraps() ? std::max(1, static_cast<int>(format.right - format.left)) : 0, Multi_Line());
  // first_line_ is clamped because the new layout may have fewer lines.
  first_line_ = std::clamp(first_line_, 0, std::max(0, static_cast<int>(text_.Lines().size()) - 1));
}

int Edit::Visible_Lines() const {
  const RECT format = Format_Rect();
  return std::max(1, static_cast<int>(format.bottom - format.top) / line_height_);
}

// ES_CENTER shifts a line by half the spare width and ES_RIGHT by all of it. For example, with a
// 100-pixel rectangle and a 60-pixel line, the shift is 20 or 40.
int Edit::Line_Shift(size_t line) const {
  const DWORD align = Style() & (ES_CENTER | ES_RIGHT);
  if (!align) return 0;
  const auto& l = text_.Lines()[line];
  const int width = text_.X_Of(shown_widths_, l.start + l.length);
  const RECT format = Format_Rect();
  const int room = std::max(0, static_cast<int>(format.right - format.left) - width);
  return align == ES_CENTER ? room / 2 : room;
}

POINT Edit::Point_Of(size_t position) const {
  const RECT format = Format_Rect();
  const size_t line = text_.Line_Of(position);
  return POINT{format.left + Line_Shift(line) + text_.X_Of(shown_widths_, position) - x_offset_,
               format.top + (static_cast<int>(line) - first_line_) * line_height_};
}

size_t Edit::Position_At(POINT client) const {
  const RECT format = Format_Rect();
  int line = first_line_;
  if (Multi_Line()) {
    const int dy = client.y - format.top;
    // Floor division, so points above the rectangle map to earlier lines. dy of -1 through
    // -line_height gives -1, and one pixel more gives -2.
    line += dy >= 0 ? dy / line_height_ : -1 - (-dy - 1) / line_height_;
  }
  line = std::clamp(line, 0, static_cast<int>(text_.Lines().size()) - 1);
  const size_t l = static_cast<size_t>(line);
  return text_.Position_At(shown_widths_, l, client.x - format.left - Line_Shift(l) + x_offset_);
}

bool Edit::Scroll_Lines(int lines) {
  // The top line stops where the last page is full, not at the last line.
  const int last = std::max(0, static_cast<int>(text_.Lines().size()) - Visible_Lines());
  const int top = std::clamp(first_line_ + lines, 0, last);
  if (top == first_line_) return false;
  first_line_ = top;
  Invalidate();
  return true;
}

void Edit::Scroll_To_Caret() {
  const size_t caret = text_.Caret();
  bool moved = false;
  if (Multi_Line()) {
    const int line = static_cast<int>(text_.Line_Of(caret));
    const int visible = Visible_Lines();
    int top = first_line_;
    if (line < top) top = line;
    // Vertical scrolling moves only as far as needed to bring the caret's line into view.
    if (line >= top + visible) top = line - visible + 1;
    moved = top != first_line_;
    first_line_ = top;
  }
  if (!Wraps()) {
    // Sideways, the view jumps a quarter of its width past the caret, as the platform's does.
    const RECT format = Format_Rect();
    const int width = std::max(1, static_cast<int>(format.right - format.left));
    const int x = text_.X_Of(shown_widths_, caret);
    int offset = x_offset_;
    if (x < offset) offset = std::max(0, x - width / 4);
    // For example, with a width of 200 and the caret at x 250 while the offset is 0, the offset
    // becomes 250 - 200 + 50 = 100. It is then capped by the widest line, and the caret is kept
    // visible.
    if (x >= offset + width) offset = x - width + width / 4;
    offset = std::min(offset, std::max(0, text_.Widest(shown_widths_) - width + 1));
    if (x < offset) offset = x;
    moved |= offset != x_offset_;
    x_offset_ = std::max(0, offset);
  }
  if (moved) Invalidate();
}

// The candidate is laid out with the same widths and wrapping as the live text. Height is tested
// only for multi-line edits, and width only when the lines cannot scroll sideways.
bool Edit::Fits(const std::string& text) const {
  Edit_Text candidate;
  candidate.Set_Text(text);
  const RECT format = Format_Rect();
  const int width = format.right - format.left;
  candidate.Layout(shown_widths_, Wraps() ? std::max(1, width) : 0, Multi_Line());
  if (!Multi_Line()) return candidate.Widest(shown_widths_) <= width;
  if (!Wraps() && !(Style() & ES_AUTOHSCROLL) && candidate.Widest(shown_widths_) > width) return false;
  return static_cast<int>(candidate.Lines().size()) * line_height_ <= format.bottom - format.top;
}

void Edit::Paint(HDC dc) {
  HWND hwnd = Window();
  RECT client;
  GetClientRect(hwnd, &client);
  const bool disabled = !IsWindowEnabled(hwnd);
  // Read-only and disabled edits are coloured as statics.
  HBRUSH background = Parent_Brush(hwnd, dc, Read_Only() || disabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  FillRect(dc, &client, background);
  HGDIOBJ old_font = SelectObject(dc, Font());
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const auto& colours = classic::Colours();
  const COLORREF ink = disabled ? colours.gray_text : GetTextColor(dc);
  const bool show_selection = focused_ || (Style() & ES_NOHIDESEL);
  const RECT format = Format_Rect();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
  const std::string& text = text_.Text();
  const auto& lines = text_.Lines();
  // One extra line is drawn for a partly visible line at the bottom.
  const int last = std::min(static_cast<int>(lines.size()), first_line_ + Visible_Lines() + 1);
  std::vector<int> dx;
  std::string shown;
  for (int index = std::max(0, first_line_); index < last; ++index) {
    const auto& line = lines[static_cast<size_t>(index)];
    const int y = format.top + (index - first_line_) * line_height_;
    int x = format.left + Line_Shift(static_cast<size_t>(index)) - x_offset_;
    // Three runs: before, inside and after the selection.
    const size_t end = line.start + line.length;
    // Without a visible selection, s0 and s1 equal end, so the whole line draws as the first run.
    const size_t s0 = show_selection ? std::clamp(text_.Start(), line.start, end) : end;
    const size_t s1 = show_selection ? std::clamp(text_.End(), line.start, end) : end;
    const size_t runs[4] = {line.start, s0, s1, end};
    for (int run = 0; run < 3; ++run) {
      const size_t from = runs[run], to = runs[run + 1];
      if (from >= to) continue;
      shown.assign(text, from, to - from);
      dx.clear();
      int width = 0;
      for (char& c : shown) {
        // Advances are taken from the real characters before they are replaced. A tab is drawn as
        // a space with the tab's advance, and password text keeps the laid-out spacing.
        dx.push_back(shown_widths_[static_cast<unsigned char>(c)]);
        width += dx.back();
        if (password_) c = password_;
        if (c == '\t') c = ' ';
      }
      const bool selected = run == 1;
      if (selected) {
        const RECT band{x, y, x + width, y + line_height_};
        FillRect(dc, &band, colours.selection_brush);
      }
      SetTextColor(dc, selected ? colours.selection_text : ink);
      ExtTextOut(dc, x, y, 0, nullptr, shown.data(), static_cast<UINT>(shown.size()), dx.data());
      x += width;
    }
  }
  if (focused_) {
    const POINT caret = Point_Of(text_.Caret());
    // The caret is a one-pixel column inverted in place, drawn inside the clip.
    PatBlt(dc, caret.x, caret.y, 1, line_height_, DSTINVERT);
  }
  // RestoreDC drops the clip rectangle before the font and mode are put back.
  RestoreDC(dc, saved);
  SetBkMode(dc, old_mode);
  SelectObject(dc, old_font);
}

}  // namespace controls
