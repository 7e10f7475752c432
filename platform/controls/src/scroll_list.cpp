/*
 * Keeps a view rectangle, row height, row count, top row and horizontal offset for an owner
 * window. Every setter and message handler ends in Set_Top or Set_X_Offset, which clamp and
 * repaint the whole window through Scrolled only when the value changes. Page, the clamps and hit
 * testing depend on view_, so Set_View must run before they mean anything. Row_For_Key only
 * computes a row and moves nothing.
 */
#include "scroll_list.h"

#include <algorithm>

namespace controls {

namespace {

constexpr int kWheelDelta = 120;
constexpr int kWheelRows = 3;
constexpr int kLineWidth = 8;  // pixels per horizontal line step

}  // namespace

// The margin is capped so the view's top never passes its bottom; top and offset are then clamped
// again because the page and visible width changed.
void Scroll_List::Set_View(int top_margin) {
  GetClientRect(hwnd_, &view_);
  view_.top = std::min(view_.bottom, view_.top + top_margin);
  Set_Top(top_);
  Set_X_Offset(x_offset_);
}

void Scroll_List::Set_Row_Height(int height) {
  // At least 1, so Page and Row_At never divide by zero.
  row_height_ = std::max(1, height);
  Set_Top(top_);
}

void Scroll_List::Set_Row_Count(int count) {
  count_ = std::max(0, count);
  Set_Top(top_);
}

// Example: a 100 px view with 16 px rows holds 6; an empty view still counts 1.
int Scroll_List::Page() const {
  return std::max(1, (view_.bottom - view_.top) / row_height_);
}

// Example: 20 rows with a page of 6 give 14; fewer rows than a page give 0.
int Scroll_List::Last_Top() const {
  return std::max(0, count_ - Page());
}

bool Scroll_List::Set_Top(int row) {
  row = std::clamp(row, 0, Last_Top());
  if (row == top_) return false;
  top_ = row;
  Scrolled();
  return true;
}

// Example: top 10, 16 px rows, 100 px view, row 16: its bottom is 7*16 = 112 > 100. With
// partial_ok, 6*16 = 96 < 100 shows part of it; otherwise the top becomes 16 - 6 + 1 = 11.
bool Scroll_List::Ensure_Visible(int row, bool partial_ok) {
  if (row < 0 || row >= count_) return false;
  if (row < top_) return Set_Top(row);
  const int visible_height = view_.bottom - view_.top;
  const int row_bottom = (row - top_ + 1) * row_height_;
  if (row_bottom <= visible_height) return false;
  if (partial_ok && (row - top_) * row_height_ < visible_height) return false;
  return Set_Top(row - Page() + 1);
}

int Scroll_List::Row_At(int y) const {
  // Above the view, rows round away from top_: with view top 20 and 16 px rows, y 4 gives top_-1
  // and y 3 gives top_-2, where plain division would truncate toward zero.
  if (y < view_.top) return top_ - 1 - (view_.top - y - 1) / row_height_;
  return top_ + (y - view_.top) / row_height_;
}

RECT Scroll_List::Row_Rect(int row) const {
  const int top = view_.top + (row - top_) * row_height_;
  return RECT{view_.left, top, view_.right, top + row_height_};
}

void Scroll_List::Set_Content_Width(int width) {
  content_width_ = std::max(0, width);
  Set_X_Offset(x_offset_);
}

bool Scroll_List::Set_X_Offset(int x) {
  // Clamped to [0, content width minus view width].
  x = std::clamp(x, 0, std::max(0, content_width_ - (view_.right - view_.left)));
  if (x == x_offset_) return false;
  x_offset_ = x;
  Scrolled();
  return true;
}

bool Scroll_List::On_Vscroll(WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case SB_LINEUP: return Set_Top(top_ - 1);
    case SB_LINEDOWN: return Set_Top(top_ + 1);
    case SB_PAGEUP: return Set_Top(top_ - Page());
    case SB_PAGEDOWN: return Set_Top(top_ + Page());
    case SB_THUMBTRACK:
    // Thumb positions come from HIWORD, so only 0..65535; unknown codes such as SB_ENDSCROLL
    // return false.
    case SB_THUMBPOSITION: return Set_Top(HIWORD(wparam));
    case SB_TOP: return Set_Top(0);
    case SB_BOTTOM: return Set_Top(Last_Top());
    default: return false;
  }
}

bool Scroll_List::On_Hscroll(WPARAM wparam) {
  const int page = std::max(kLineWidth, view_.right - view_.left);
  switch (LOWORD(wparam)) {
    case SB_LINELEFT: return Set_X_Offset(x_offset_ - kLineWidth);
    case SB_LINERIGHT: return Set_X_Offset(x_offset_ + kLineWidth);
    case SB_PAGELEFT: return Set_X_Offset(x_offset_ - page);
    case SB_PAGERIGHT: return Set_X_Offset(x_offset_ + page);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return Set_X_Offset(HIWORD(wparam));
    case SB_LEFT: return Set_X_Offset(0);
    // Passing the full width relies on the clamp to reach the last offset.
    case SB_RIGHT: return Set_X_Offset(content_width_);
    default: return false;
  }
}

bool Scroll_List::On_Wheel(WPARAM wparam) {
  // A notch is 120; finer wheels send less, which adds up.
  wheel_remainder_ += static_cast<int16_t>(HIWORD(wparam));
  // Positive deltas scroll toward row 0. Division truncates toward zero: -130 gives -1 notch and
  // keeps -10. The remainder stays even when Set_Top is clamped.
  const int notches = wheel_remainder_ / kWheelDelta;
  wheel_remainder_ -= notches * kWheelDelta;
  if (notches == 0) return false;
  const int rows = std::min(kWheelRows, Page());
  return Set_Top(top_ - notches * rows);
}

int Scroll_List::Row_For_Key(int virtual_key, int caret) const {
  if (count_ == 0) return -1;
  const int last = count_ - 1;
  // Paging keeps one row of context: page 6 gives step 5, so caret 3 with Page Down goes to 8,
  // capped at the last row. With no caret (-1), the arrows and Page Down start from row 0.
  const int step = std::max(1, Page() - 1);
  switch (virtual_key) {
    case VK_UP:
    case VK_LEFT: return caret < 0 ? 0 : std::max(0, caret - 1);
    case VK_DOWN:
    case VK_RIGHT: return caret < 0 ? 0 : std::min(last, caret + 1);
    case VK_HOME: return 0;
    case VK_END: return last;
    case VK_PRIOR: return std::max(0, caret - step);
    case VK_NEXT: return std::min(last, std::max(caret, 0) + step);
    default: return -1;
  }
}

void Scroll_List::Scrolled() {
  // Repaints and erases the whole client area, margin included.
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace controls
