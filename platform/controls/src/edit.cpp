// Edits: messages, keyboard, mouse and the clipboard.

#include <algorithm>
#include <cctype>
#include <cstring>

#include "classes.h"
#include "edit_control.h"
#include "system/clipboard.h"

namespace controls {

namespace {

// The length cap for single-line edits. Multi-line edits start at kLargestLimit, and EM_LIMITTEXT
// with zero also sets kLargestLimit.
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kLargestLimit = 0x7FFFFFFE;

// Line breaks in pasted text become "\r\n" in multi-line edits; a single-line edit takes the
// text up to the first break.
std::string Pasted_Text(std::string_view text, bool multi_line) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!multi_line) break;
      out += "\r\n";
      // A "\r\n" pair yields one break, because its '\n' is skipped here. A lone '\r' or '\n' also
      // becomes "\r\n". For example, "a\nb\r\nc" becomes "a\r\nb\r\nc" when multi-line and "a"
      // when single-line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The initial window text goes through the same break normalisation as pasted text, and Set_Text
// leaves the caret at 0 with nothing to undo. ES_PASSWORD starts with '*' as the shown character.
Edit::Edit(HWND hwnd, const CREATESTRUCT& create)
    : Control(hwnd), limit_((create.style & ES_MULTILINE) ? kLargestLimit : kDefaultLimit) {
  if (create.style & ES_PASSWORD) password_ = '*';
  text_.Set_Text(create.lpszName ? Pasted_Text(create.lpszName, create.style & ES_MULTILINE) : "");
}

// Relayout must come before Scroll_To_Caret, because scrolling reads the new line table. The
// parent sees EN_UPDATE before the repaint and EN_CHANGE after it. Once the parent has handled
// EN_UPDATE, if Alive() is false, nothing more is touched.
void Edit::Changed() {
  modified_ = true;
  Relayout();
  Scroll_To_Caret();
  Notify(EN_UPDATE);
  if (!Alive()) return;
  Invalidate();
  Notify(EN_CHANGE);
}

// Inserts over the selection what the limit (and, for edits that do not scroll, the room)
// allows; EN_MAXTEXT when something was cut off. Returns whether anything changed.
bool Edit::Insert(std::string_view text, bool typing) {
  // kept is the number of characters that survive replacing the selection. For example, with limit
  // 10, length 8 and 3 selected, kept is 5 and room is 5, so pasting "abcdefg" keeps "abcde" and
  // sets truncated.
  const size_t kept = text_.Length() - (text_.End() - text_.Start());
  size_t room = limit_ > kept ? limit_ - kept : 0;
  std::string fitting(text.substr(0, std::min(room, text.size())));
  // Never cut a line break in two.
  if (!fitting.empty() && fitting.back() == '\r' && fitting.size() < text.size()) fitting.pop_back();
  bool truncated = fitting.size() < text.size();
  // A multi-line edit needs ES_AUTOVSCROLL to grow freely, and a single-line edit needs
  // ES_AUTOHSCROLL. Without that bit, the candidate is shortened one character at a time until
  // Fits accepts the whole resulting text. Each try rebuilds and lays out a full copy.
  if (!(Style() & (Multi_Line() ? ES_AUTOVSCROLL : ES_AUTOHSCROLL))) {
    // Without automatic scrolling, the text must fit the formatting rectangle.
    while (!fitting.empty()) {
      std::string result = text_.Text();
      result.replace(text_.Start(), text_.End() - text_.Start(), fitting);
      if (Fits(result)) break;
      fitting.pop_back();
      truncated = true;
    }
  }
  // If nothing fits and nothing is selected, the text is left alone. With a selection, an empty
  // fitting still deletes the selection.
  if (fitting.empty() && !text_.Has_Selection()) {
    if (truncated) Notify(EN_MAXTEXT);
    return false;
  }
  text_.Replace_Selection(fitting, true, typing);
  Changed();
  // EN_MAXTEXT follows EN_CHANGE, and is sent only if the control is still alive after the change
  // notifications.
  if (truncated && Alive()) Notify(EN_MAXTEXT);
  return true;
}

// When extending, the anchor is kept, so shift-moves grow or shrink the selection. Otherwise both
// ends collapse onto position. Select snaps any position that falls between '\r' and '\n'.
void Edit::Move_Caret(size_t position, bool extend) {
  text_.Select(extend ? text_.Anchor() : position, position);
  Scroll_To_Caret();
  Invalidate();
}

void Edit::Copy() {
  // Nothing is copied without a selection or from a password edit.
  if (!text_.Has_Selection() || password_) return;
  const std::string selected = text_.Selected();
  if (!OpenClipboard(Window())) return;
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, selected.size() + 1);
  if (memory) {
    char* bytes = static_cast<char*>(GlobalLock(memory));
    std::memcpy(bytes, selected.c_str(), selected.size() + 1);
    GlobalUnlock(memory);
    // Once SetClipboardData succeeds, the clipboard owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

void Edit::Paste() {
  if (Read_Only() || !OpenClipboard(Window())) return;
  std::string text;
  if (HANDLE memory = GetClipboardData(CF_TEXT)) {
    const char* bytes = static_cast<const char*>(GlobalLock(memory));
    // strnlen is bounded by the block size, so text without a terminator is still read only within
    // the block.
    if (bytes) text.assign(bytes, strnlen(bytes, GlobalSize(memory)));
    GlobalUnlock(memory);
  }
  CloseClipboard();
  // typing is false, so a paste is its own undo step and never joins typed characters.
  if (!text.empty()) Insert(Pasted_Text(text, Multi_Line()), false);
}

void Edit::Type(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  // Control characters are commands; the clipboard ones go through messages, so that a
  // subclass that filters WM_PASTE also stops Ctrl+V.
  switch (c) {
    case 0x01:  // Ctrl+A
      text_.Select(0, text_.Length());
      Invalidate();
      return;
    case 0x03: SendMessage(Window(), WM_COPY, 0, 0); return;
    case 0x16: SendMessage(Window(), WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(Window(), WM_CUT, 0, 0); return;
    case 0x1A: SendMessage(Window(), WM_UNDO, 0, 0); return;
    default: break;
  }
  // The commands above run even when read-only; the message handlers for paste, cut and clear do
  // their own read-only checks.
  if (Read_Only()) return;
  if (c == '\b') {
    if (!text_.Has_Selection()) {
      if (text_.Caret() == 0) return;
      // Backspace with no selection first selects the previous character. Before treats "\r\n" as
      // one, so the whole break is deleted.
      text_.Select(text_.Before(text_.Caret()), text_.Caret());
    }
    text_.Replace_Selection("", true);
    Changed();
    return;
  }
  if (c == '\r' || c == '\n') {
    // Enter adds a break only in multi-line edits, as a non-typing insertion with its own undo
    // step.
    if (Multi_Line()) Insert("\r\n", false);
    return;
  }
  // Other control characters are dropped, and tab is accepted only in multi-line edits.
  if (c < ' ' && c != '\t') return;
  if (c == '\t' && !Multi_Line()) return;
  if ((Style() & ES_NUMBER) && !std::isdigit(c)) {
    MessageBeep(0);
    return;
  }
  char typed = ch;
  if (Style() & ES_UPPERCASE) typed = static_cast<char>(std::toupper(c));
  // If both case styles are set, lowercase wins because it is applied last.
  if (Style() & ES_LOWERCASE) typed = static_cast<char>(std::tolower(c));
  // typing is true, so consecutive typed characters can share one undo step.
  Insert(std::string_view(&typed, 1), true);
}

void Edit::On_Key(int virtual_key) {
  // The high bit of GetKeyState means the key is down now.
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000, control = GetKeyState(VK_CONTROL) & 0x8000;
  const size_t caret = text_.Caret();
  const auto vertical = [&](int lines) {
    const POINT at = Point_Of(caret);
    const int line = static_cast<int>(text_.Line_Of(caret)) + lines;
    const int last = static_cast<int>(text_.Lines().size()) - 1;
    const size_t target = text_.Position_At(widths_, static_cast<size_t>(std::clamp(line, 0, last)),
                                            at.x - Format_Rect().left + x_offset_);
    Move_Caret(target, shift);
  };
  switch (virtual_key) {
    case VK_LEFT:
      // Left or Right without Shift (and without Ctrl) collapses an existing selection to its near
      // end instead of moving past it.
      if (!shift && text_.Has_Selection() && !control)
        Move_Caret(text_.Start(), false);
      else
        Move_Caret(control ? text_.Previous_Word(caret) : text_.Before(caret), shift);
      return;
    case VK_RIGHT:
      if (!shift && text_.Has_Selection() && !control)
        Move_Caret(text_.End(), false);
      else
        Move_Caret(control ? text_.Next_Word(caret) : text_.After(caret), shift);
      return;
    case VK_HOME:
      // Home and End work on the caret's line in multi-line edits. With Ctrl, or in a single-line
      // edit, they go to the start or end of the whole text.
      Move_Caret(control || !Multi_Line() ? 0 : text_.Lines()[text_.Line_Of(caret)].start, shift);
      return;
    case VK_END: {
      const auto& line = text_.Lines()[text_.Line_Of(caret)];
      Move_Caret(control || !Multi_Line() ? text_.Length() : line.start + line.length, shift);
      return;
    }
    case VK_UP:
      if (Multi_Line()) vertical(-1);
      return;
    case VK_DOWN:
      if (Multi_Line()) vertical(1);
      return;
    case VK_PRIOR:
      // A page is at least one line, even when the format rectangle is shorter than a line.
      if (Multi_Line()) vertical(-std::max(1, Visible_Lines()));
      return;
    case VK_NEXT:
      if (Multi_Line()) vertical(std::max(1, Visible_Lines()));
      return;
    case VK_DELETE:
      if (Read_Only()) return;
      // Shift+Delete is a cut. It goes through WM_CUT so that message handling decides.
      if (shift) {
        SendMessage(Window(), WM_CUT, 0, 0);
        return;
      }
      if (!text_.Has_Selection()) {
        if (caret >= text_.Length()) return;
        // Forward delete selects one character; After steps over "\r\n" as a unit.
        text_.Select(caret, text_.After(caret));
      }
      text_.Replace_Selection("", true);
      Changed();
      return;
    case VK_INSERT:
      // Shift+Insert pastes and Ctrl+Insert copies; with both held, both are sent.
      if (shift) SendMessage(Window(), WM_PASTE, 0, 0);
      if (control) SendMessage(Window(), WM_COPY, 0, 0);
      return;
    default: return;
  }
}

// A line of -1 means the caret's line; a line past the last returns -1.
LRESULT Edit::Line_Index(WPARAM line) const {
  const auto& lines = text_.Lines();
  if (line == static_cast<WPARAM>(-1)) return static_cast<LRESULT>(lines[text_.Line_Of(text_.Caret())].start);
  return line < lines.size() ? static_cast<LRESULT>(lines[line].start) : -1;
}

// The first WORD of the buffer gives its capacity, and the line's text is then copied over it
// without a terminator. For example, with a capacity of 5 and the line "hello world", "hello" is
// copied and 5 is returned.
LRESULT Edit::Get_Line(WPARAM line, LPARAM buffer) const {
  const auto& lines = text_.Lines();
  if (!buffer || line >= lines.size()) return 0;
  WORD size;
  std::memcpy(&size, reinterpret_cast<const void*>(buffer), sizeof size);
  const size_t count = std::min<size_t>(size, lines[line].length);
  std::memcpy(reinterpret_cast<char*>(buffer), text_.Text().data() + lines[line].start, count);
  return static_cast<LRESULT>(count);
}

LRESULT Edit::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = Window();
  switch (message) {
    case WM_CREATE:
      // The font must be measured before the first layout, because the layout uses widths_.
      Measure();
      Relayout();
      return 0;
    case WM_SETFONT:
      Measure();
      Relayout();
      Scroll_To_Caret();
      return 0;
    case WM_SIZE:
      Relayout();
      Scroll_To_Caret();
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // Multi-line edits with ES_WANTRETURN ask for all keys, so a dialog passes Enter to the
      // edit.
      if (Multi_Line() && (Style() & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lparam);
      text_.Set_Text(text ? Pasted_Text(text, Multi_Line()) : "");
      first_line_ = 0;
      x_offset_ = 0;
      // Changed sends the usual notifications for the new text, and then modified_ is cleared
      // because Changed set it.
      Changed();
      modified_ = false;
      return TRUE;
    }
    case WM_GETTEXT: return Copy_Text(text_.Text(), wparam, lparam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.Length());
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    // Returning 1 skips erasing, because Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
    case WM_STYLECHANGED:
      Invalidate();
      return 0;
    case WM_SETFOCUS:
      focused_ = true;
      Invalidate();
      Notify(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      Invalidate();
      Notify(EN_KILLFOCUS);
      return 0;
    case WM_CHAR:
      Type(static_cast<char>(wparam));
      return 0;
    case WM_KEYDOWN:
      On_Key(static_cast<int>(wparam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus sends focus messages that can reach the parent, so Alive() is checked before
      // going on.
      if (!Alive()) return 0;
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      // Shift-click extends from the anchor. Capturing the mouse lets the drag keep selecting
      // outside the window until the button is released.
      Move_Caret(Position_At(p), wparam & MK_SHIFT);
      selecting_ = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      const size_t at = Position_At(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      text_.Select(text_.Word_Start(at), text_.Word_End(at));
      Invalidate();
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) Move_Caret(Position_At(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (selecting_) {
        selecting_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      // Losing capture in any way ends the drag, so later mouse moves no longer extend the
      // selection.
      selecting_ = false;
      return 0;
    case WM_VSCROLL:
      switch (LOWORD(wparam)) {
        case SB_LINEUP: Scroll_Lines(-1); break;
        case SB_LINEDOWN: Scroll_Lines(1); break;
        case SB_PAGEUP: Scroll_Lines(-Visible_Lines()); break;
        case SB_PAGEDOWN: Scroll_Lines(Visible_Lines()); break;
        case SB_TOP: Scroll_Lines(-first_line_); break;
        case SB_BOTTOM: Scroll_Lines(static_cast<int>(text_.Lines().size())); break;
        case SB_THUMBTRACK:
        // The thumb position comes from HIWORD, so it cannot address lines past 65535.
        case SB_THUMBPOSITION: Scroll_Lines(static_cast<int>(HIWORD(wparam)) - first_line_); break;
        default: break;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // Three lines per wheel notch of 120, with a positive delta scrolling up. For example, a
      // delta of 240 scrolls by -6 lines.
      if (Multi_Line()) Scroll_Lines(-3 * static_cast<int16_t>(HIWORD(wparam)) / 120);
      return 0;
    case WM_COPY:
      Copy();
      return 0;
    case WM_CUT:
      // A cut is refused in password edits. Otherwise it copies and falls through to delete the
      // selection.
      if (Read_Only() || password_) return 0;
      Copy();
      [[fallthrough]];
    case WM_CLEAR:
      if (Read_Only() || !text_.Has_Selection()) return 0;
      text_.Replace_Selection("", true);
      Changed();
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      // Edit_Text::Undo swaps the current and saved states, so a second undo redoes.
      if (!text_.Undo()) return FALSE;
      Changed();
      return TRUE;
    case EM_CANUNDO: return text_.Can_Undo();
    case EM_EMPTYUNDOBUFFER:
      text_.Empty_Undo();
      return 0;
    case EM_GETSEL: {
      const DWORD start = static_cast<DWORD>(text_.Start()), end = static_cast<DWORD>(text_.End());
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = start;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = end;
      // The return value saturates each half at 0xFFFF; the full offsets are reported only through
      // the pointers.
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      const int start = static_cast<int>(wparam), end = static_cast<int>(lparam);
      // A start below zero removes the selection and keeps the caret. An end below zero selects to
      // the end, so (0, -1) selects all.
      if (start < 0) {
        text_.Select(text_.Caret(), text_.Caret());
      } else {
        text_.Select(static_cast<size_t>(start), end < 0 ? text_.Length() : static_cast<size_t>(end));
      }
      Scroll_To_Caret();
      Invalidate();
      return 0;
    }
    case EM_REPLACESEL:
      if (!lparam) return 0;
      // With wparam zero, the replacement cannot be undone, so a successful insertion empties the
      // undo state.
      if (Insert(Pasted_Text(reinterpret_cast<const char*>(lparam), Multi_Line()), false) && !wparam)
        text_.Empty_Undo();
      return 0;
    case EM_LIMITTEXT:
      // Zero means kLargestLimit. Lowering the limit does not shorten text already present.
      limit_ = wparam == 0 ? kLargestLimit : std::min<size_t>(wparam, kLargestLimit);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
    case EM_SETREADONLY: {
      const LONG style = GetWindowLong(hwnd, GWL_STYLE);
      // The style bit is written to the window, so Read_Only sees it through Style().
      SetWindowLong(hwnd, GWL_STYLE, wparam ? (style | ES_READONLY) : (style & ~static_cast<LONG>(ES_READONLY)));
      Invalidate();
      return TRUE;
    }
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY:
      modified_ = wparam != 0;
      return 0;
    case EM_GETLINECOUNT: return Multi_Line() ? static_cast<LRESULT>(text_.Lines().size()) : 1;
    case EM_GETFIRSTVISIBLELINE: return Multi_Line() ? first_line_ : 0;
    case EM_LINESCROLL:
      if (!Multi_Line()) return FALSE;
      Scroll_Lines(static_cast<int>(lparam));
      if (!Wraps()) {
        // Sideways scrolling uses the width of 'x' as its unit, at least one pixel, and never goes
        // left of zero.
        x_offset_ = std::max(0, x_offset_ + static_cast<int>(wparam) * std::max(1, widths_[static_cast<unsigned char>('x')]));
        Invalidate();
      }
      return TRUE;
    case EM_SCROLLCARET:
      Scroll_To_Caret();
      return TRUE;
    case EM_LINEINDEX: return Line_Index(wparam);
    case EM_LINEFROMCHAR:
      return static_cast<LRESULT>(
          text_.Line_Of(wparam == static_cast<WPARAM>(-1) ? text_.Caret() : std::min<size_t>(wparam, text_.Length())));
    case EM_LINELENGTH: {
      // With -1, the result is the number of characters outside the selection.
      if (wparam == static_cast<WPARAM>(-1)) return static_cast<LRESULT>(text_.Length() - (text_.End() - text_.Start()));
      const auto& line = text_.Lines()[text_.Line_Of(std::min<size_t>(wparam, text_.Length()))];
      return static_cast<LRESULT>(line.length);
    }
    case EM_GETLINE: return Get_Line(wparam, lparam);
    case EM_POSFROMCHAR: {
      if (wparam > text_.Length()) return -1;
      const POINT p = Point_Of(wparam);
      return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
      const size_t at = Position_At(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      return MAKELONG(static_cast<WORD>(std::min<size_t>(at, 0xFFFF)), static_cast<WORD>(text_.Line_Of(at)));
    }
    case EM_GETRECT:
      if (lparam) *reinterpret_cast<RECT*>(lparam) = Format_Rect();
      return 0;
    case EM_SETMARGINS:
      // EC_USEFONTINFO sets a margin of one pixel; otherwise the low word of lparam gives the left
      // margin and the high word the right.
      if (wparam & EC_LEFTMARGIN) left_margin_ = wparam == EC_USEFONTINFO ? 1 : LOWORD(static_cast<uintptr_t>(lparam));
      if (wparam & EC_RIGHTMARGIN) right_margin_ = wparam == EC_USEFONTINFO ? 1 : HIWORD(static_cast<uintptr_t>(lparam));
      Relayout();
      Invalidate();
      return 0;
    case EM_GETMARGINS: return MAKELONG(static_cast<WORD>(left_margin_), static_cast<WORD>(right_margin_));
    case EM_SETPASSWORDCHAR:
      password_ = static_cast<char>(wparam);
      Invalidate();
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(password_);
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK Edit_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return Procedure<Edit>(hwnd, message, wparam, lparam);
}

}  // namespace controls
