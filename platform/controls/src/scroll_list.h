#pragma once
// The scrolling shared by the list-like controls (list box, list view, tree view): rows of one
// height shown from a top row inside a view rectangle, a horizontal offset in pixels, the
// scroll requests of WM_VSCROLL and WM_HSCROLL, the wheel, the keys that move a caret row, and
// hit testing of rows. The owner keeps its rows; this keeps only their count.

#include "win/winuser.h"

namespace controls {

class Scroll_List {
 public:
  explicit Scroll_List(HWND hwnd) : hwnd_(hwnd) {}

  // The part of the client area rows are shown in: the whole client area less `top_margin`
  // (a list view's header). Call again when the window's size changes.
  void Set_View(int top_margin = 0);
  RECT View() const { return view_; }

  void Set_Row_Height(int height);
  int Row_Height() const { return row_height_; }
  // Keeps the top row in range as rows come and go.
  void Set_Row_Count(int count);
  int Row_Count() const { return count_; }

  int Top() const { return top_; }
  // Whole rows that fit in the view (at least 1).
  int Page() const;
  // Makes `row` the first one shown, as far as the rows allow (the last page is full); repaints.
  // Returns whether the view moved.
  bool Set_Top(int row);
  // Scrolls the least that shows the row whole (or, with `partial_ok`, at least a part of it).
  bool Ensure_Visible(int row, bool partial_ok = false);

  // The row at a client y (it may be past the last row: callers compare with the count), and
  // a row's rectangle in client coordinates (the view's width).
  int Row_At(int y) const;
  RECT Row_Rect(int row) const;

  // Horizontal scrolling over content `width` pixels wide.
  void Set_Content_Width(int width);
  int X_Offset() const { return x_offset_; }
  bool Set_X_Offset(int x);

  // WM_VSCROLL, WM_HSCROLL and WM_MOUSEWHEEL (three rows a notch); true when the view moved.
  bool On_Vscroll(WPARAM wparam);
  bool On_Hscroll(WPARAM wparam);
  bool On_Wheel(WPARAM wparam);
  // The caret row a navigation key (arrows, Home, End, Page Up, Page Down) moves to from
  // `caret`, or -1 when the key is none of them or there are no rows.
  int Row_For_Key(int virtual_key, int caret) const;

 private:
  int Last_Top() const;
  void Scrolled();

  HWND hwnd_;
  RECT view_{};
  int row_height_ = 16;
  int count_ = 0;
  int top_ = 0;
  int content_width_ = 0;
  int x_offset_ = 0;
  int wheel_remainder_ = 0;
};

}  // namespace controls
