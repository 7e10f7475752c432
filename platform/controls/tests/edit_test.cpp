/*
 * Tests the edit control: notifications, the text limit, styles that refuse input, selection by
 * keys and mouse, clipboard and undo, subclassing, multi-line layout and scrolling, and answers to
 * bad arguments. Each test creates an edit through Edit or the fixture's Control and focuses it so
 * the presenter's keys reach it. It then checks the text, the selection from EM_GETSEL, or pixels.
 * Ctrl and Shift wrap one key press between modifier down and up. Clipboard and Set_Clipboard go
 * through the system clipboard, which the destructor empties after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controls/commctrl.h"
#include "fixture.h"
#include "system/clipboard.h"

using test::kPosted;
using test::kSent;
using test::kWparam;
using test::Recorder;

namespace {

class EditTest : public test::ControlTest {
 protected:
  ~EditTest() override {
    // The clipboard keeps its last block for the process's life.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  HWND Edit(DWORD style, const char* text = "", int w = 150, int h = 22) {
    // Every edit from Edit has ID 4 and a client edge, and the notifications checked here carry
    // that ID.
    return Control(WC_EDIT, text, style, 4, 10, 10, w, h, WS_EX_CLIENTEDGE);
  }
  static std::string Text(HWND e) {
    char buffer[512] = {};
    GetWindowText(e, buffer, sizeof buffer);
    return buffer;
  }
  static std::pair<DWORD, DWORD> Selection(HWND e) {
    // Starting both values at 99 exposes a call that writes neither.
    DWORD start = 99, end = 99;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  void Ctrl(char letter) {
    ui_.Key_Down(VK_CONTROL);
    ui_.Press_Key(letter);
    ui_.Key_Up(VK_CONTROL);
  }
  void Shift(int key) {
    ui_.Key_Down(VK_SHIFT);
    ui_.Press_Key(key);
    ui_.Key_Up(VK_SHIFT);
  }
  static std::string Clipboard() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE memory = GetClipboardData(CF_TEXT)) {
      // The text is copied into the string before unlocking, since the locked pointer is only
      // valid until GlobalUnlock.
      text = static_cast<const char*>(GlobalLock(memory));
      GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
  }
  static void Set_Clipboard(const std::string& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The extra byte holds the terminating null. Once SetClipboardData succeeds, the clipboard
    // owns the block, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
  }
};

TEST_F(EditTest, TypingNotifiesUpdateThenChangeForEachCharacter) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SetFocus(e);
  Recorder::Get().Watch(e);
  Recorder::Get().Clear_Log();
  ui_.Type_Text("ab");
  EXPECT_EQ(Text(e), "ab");
  const WPARAM update = MAKEWPARAM(4, EN_UPDATE), change = MAKEWPARAM(4, EN_CHANGE);
  // Each character is posted as WM_CHAR and followed by EN_UPDATE, then EN_CHANGE, sent to the
  // parent.
  EXPECT_TRUE(test::Recorded_Sequence({
      {e, WM_CHAR, kPosted | kWparam, 'a'},
      {parent_, WM_COMMAND, kSent | kWparam, update},
      {parent_, WM_COMMAND, kSent | kWparam, change},
      {e, WM_CHAR, kPosted | kWparam, 'b'},
      {parent_, WM_COMMAND, kSent | kWparam, update},
      {parent_, WM_COMMAND, kSent | kWparam, change},
  }));
  // Setting the text notifies a change too; setting the selection does not.
  SetWindowText(e, "xyz");
  SendMessage(e, EM_SETSEL, 0, 1);
  // Two typed characters plus SetWindowText give three EN_CHANGE notifications; EM_SETSEL adds
  // none.
  EXPECT_EQ(Commands(EN_CHANGE).size(), 3u);
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{0}, DWORD{1}));
}

TEST_F(EditTest, TheLimitCutsTypingAndReplacingButNotSettingText) {
  HWND e = Edit(ES_AUTOHSCROLL);
  SetFocus(e);
  SendMessage(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 3);
  ui_.Type_Text("abcd");
  // Only three characters fit, so "d" is dropped and one EN_MAXTEXT is sent.
  EXPECT_EQ(Text(e), "abc");
  EXPECT_EQ(Commands(EN_MAXTEXT).size(), 1u);
  SendMessage(e, EM_SETSEL, 1, 2);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XYZ"));
  // Replacing "b" (1 to 2) in "abc" leaves room for one character under the limit of 3, so only
  // "X" goes in, and a second EN_MAXTEXT follows.
  EXPECT_EQ(Text(e), "aXc");
  EXPECT_EQ(Commands(EN_MAXTEXT).size(), 2u);
  SetWindowText(e, "longer than three");
  EXPECT_EQ(Text(e), "longer than three");
}

TEST_F(EditTest, NumberAndReadOnlyEditsRefuseWhatTheyMust) {
  HWND number = Edit(ES_NUMBER | ES_AUTOHSCROLL);
  SetFocus(number);
  ui_.Type_Text("1a2-3");
  // ES_NUMBER refuses every non-digit.
  EXPECT_EQ(Text(number), "123");

  HWND read_only = Control(WC_EDIT, "fixed", ES_READONLY | ES_AUTOHSCROLL, 5, 10, 50, 150, 22, WS_EX_CLIENTEDGE);
  SetFocus(read_only);
  ui_.Type_Text("x");
  ui_.Press_Key(VK_BACK);
  ui_.Press_Key(VK_DELETE);
  EXPECT_EQ(Text(read_only), "fixed");
  // Read-only edits are coloured as statics: the face, not the window colour.
  EXPECT_EQ(Pixel(read_only, 140, 15), GetSysColor(COLOR_BTNFACE));
  // Clearing read-only repaints the edit in the window colour and lets typing at the end go
  // through.
  SendMessage(read_only, EM_SETREADONLY, FALSE, 0);
  ui_.Run_Until_Idle();
  EXPECT_EQ(Pixel(read_only, 140, 15), GetSysColor(COLOR_WINDOW));
  ui_.Press_Key(VK_END);
  ui_.Type_Text("!");
  EXPECT_EQ(Text(read_only), "fixed!");
}

TEST_F(EditTest, KeyboardAndMouseSelection) {
  HWND e = Edit(ES_AUTOHSCROLL, "one two three");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 0, 0);
  Shift(VK_RIGHT);
  Shift(VK_RIGHT);
  // Each Shift+Right extends from the anchor at 0.
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{0}, DWORD{2}));
  ui_.Key_Down(VK_CONTROL);
  ui_.Press_Key(VK_RIGHT);
  ui_.Key_Up(VK_CONTROL);
  // Ctrl+Right without Shift collapses the selection at the start of the next word, index 4 of
  // "one two three".
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{4}, DWORD{4}));
  ui_.Key_Down(VK_SHIFT);
  ui_.Press_Key(VK_END);
  ui_.Key_Up(VK_SHIFT);
  // Shift+End extends from 4 to the length of the text, 13.
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{4}, DWORD{13}));
  // EM_SETSEL: -1 as the end is the end of the text; -1 as the start removes the selection.
  SendMessage(e, EM_SETSEL, 2, -1);
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{2}, DWORD{13}));
  SendMessage(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(Selection(e).first, Selection(e).second);
  SendMessage(e, EM_SETSEL, 100, 200);
  // Positions past the end are clamped to 13.
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{13}, DWORD{13}));
  // With null receivers, EM_GETSEL returns the start in the low word and the end in the high word.
  EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(13, 13));

  // Dragging from the start to the end of "two", and a double click on "three".
  const LRESULT two = SendMessage(e, EM_POSFROMCHAR, 4, 0), after = SendMessage(e, EM_POSFROMCHAR, 7, 0);
  // EM_POSFROMCHAR gives x in the low word. The drag starts one pixel into "t" at 4 and ends at
  // the left edge of the space at 7, selecting 4 to 7.
  ui_.Drag(Screen(e, POINT{LOWORD(two) + 1, 5}), Screen(e, POINT{LOWORD(after), 5}));
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{4}, DWORD{7}));
  const LRESULT three = SendMessage(e, EM_POSFROMCHAR, 9, 0);
  ui_.Double_Click(Screen(e, POINT{LOWORD(three) + 2, 5}));
  // A double click selects the whole word "three", 8 to 13.
  EXPECT_EQ(Selection(e), std::make_pair(DWORD{8}, DWORD{13}));
}

TEST_F(EditTest, CutCopyPasteAndUndoThroughTheClipboard) {
  HWND e = Edit(ES_AUTOHSCROLL, "abcd");
  SetFocus(e);
  SendMessage(e, EM_SETSEL, 1, 3);
  Ctrl('C');
  // Copying 1 to 3 of "abcd" gives "bc".
  EXPECT_EQ(Clipboard(), "bc");
  Ctrl('X');
  EXPECT_EQ(Text(e), "ad");
  ui_.Press_Key(VK_END);
  Ctrl('V');
  EXPECT_EQ(Text(e), "adbc");
  Ctrl('Z');
  // Undo reverts the paste; the second undo below reverts that undo, so there is one level that
  // toggles.
  EXPECT_EQ(Text(e), "ad");
  Ctrl('Z');  // undoing the undo
  EXPECT_EQ(Text(e), "adbc");
  // A run of typing is one step; a single-line edit pastes up to the first line break.
  ui_.Type_Text("xyz");
  // All three typed characters come off in one step.
  EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), "adbc");
  Set_Clipboard("first\r\nsecond");
  SendMessage(e, WM_PASTE, 0, 0);
  // Only "first" is pasted at the caret; everything from the line break on is dropped.
  EXPECT_EQ(Text(e), "adbcfirst");
  SendMessage(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessage(e, EM_UNDO, 0, 0));
}

// Holds the edit's previous window procedure, to which Filtering_Proc forwards every message it
// does not swallow.
WNDPROC g_edit_proc = nullptr;
// The way a dialog filters an edit: typed 'x' and every paste are swallowed.
LRESULT CALLBACK Filtering_Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR && wparam == 'x') return 0;
  if (message == WM_PASTE) return 0;
  return CallWindowProc(g_edit_proc, hwnd, message, wparam, lparam);
}

TEST_F(EditTest, ASubclassFiltersTypedCharactersAndBlocksPaste) {
  HWND e = Edit(ES_AUTOHSCROLL);
  // SetWindowLongPtr returns the old procedure, saved before any input reaches the subclass.
  g_edit_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Filtering_Proc)));
  SetFocus(e);
  ui_.Type_Text("axbx");
  EXPECT_EQ(Text(e), "ab");
  Set_Clipboard("pasted");
  Ctrl('V');
  ui_.Key_Down(VK_SHIFT);
  ui_.Press_Key(VK_INSERT);
  ui_.Key_Up(VK_SHIFT);
  // The text stays "ab" after both Ctrl+V and Shift+Insert, so neither key pastes past the
  // WM_PASTE filter.
  EXPECT_EQ(Text(e), "ab");
}

TEST_F(EditTest, MultiLineEditsWrapBreakAndScroll) {
  HWND e = Edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, "", 120, 60);
  SetWindowText(e, "a\r\nbb\r\nccc");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
  // Lines start at 0, 3 and 7 because each "\r\n" takes two characters; asking for a line past the
  // last gives -1.
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 2, 0), 7);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), -1);
  // EM_LINELENGTH takes a character index, here 7, and gives the length of the line holding it,
  // "ccc".
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 7, 0), 3);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 4, 0), 1);
  char line[8] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line;
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 2);
  EXPECT_EQ(std::string(line, 2), "bb");
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 9, reinterpret_cast<LPARAM>(line)), 0);

  SetFocus(e);
  ui_.Key_Down(VK_CONTROL);
  ui_.Press_Key(VK_END);
  ui_.Key_Up(VK_CONTROL);
  // With ES_WANTRETURN, Return inserts a "\r\n" line break in the text.
  ui_.Press_Key(VK_RETURN);
  ui_.Type_Text("d");
  EXPECT_EQ(Text(e), "a\r\nbb\r\nccc\r\nd");
  ui_.Press_Key(VK_UP);
  // Up keeps the caret's column, so it lands inside "ccc" and Backspace removes one "c".
  ui_.Press_Key(VK_BACK);
  EXPECT_EQ(Text(e), "a\r\nbb\r\ncc\r\nd");

  // Words wrap at the width; a long text scrolls by lines.
  SetWindowText(e, "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
                    "sixteen seventeen eighteen nineteen twenty");
  const LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
  // The 120-pixel width wraps the words into more than four lines, enough to scroll by 2.
  EXPECT_GT(lines, 4);
  EXPECT_TRUE(SendMessage(e, EM_LINESCROLL, 0, 2));
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  SendMessage(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  HWND single = Control(WC_EDIT, "", ES_AUTOHSCROLL, 6, 10, 100, 100, 22);
  SetFocus(single);
  ui_.Type_Text("a");
  // A single-line edit ignores Return, keeps one line and has nothing to scroll.
  ui_.Press_Key(VK_RETURN);
  EXPECT_EQ(Text(single), "a");
  EXPECT_EQ(SendMessage(single, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_FALSE(SendMessage(single, EM_LINESCROLL, 0, 1));
}

TEST_F(EditTest, EditsThatDoNotScrollRefuseTextThatWouldNotShow) {
  HWND e = Edit(0, "", 40, 22);
  SetFocus(e);
  // Without ES_AUTOHSCROLL, typing stops once the text fills the 40-pixel width, and EN_MAXTEXT
  // reports it.
  ui_.Type_Text("wwwwwwwwwwwwwwwwwwww");
  const size_t shown = Text(e).size();
  EXPECT_GT(shown, 0u);
  EXPECT_LT(shown, 20u);
  EXPECT_GE(Commands(EN_MAXTEXT).size(), 1u);
}

TEST_F(EditTest, BadArgumentsAreRefusedQuietly) {
  HWND e = Edit(ES_AUTOHSCROLL, "text");
  EXPECT_EQ(SendMessage(e, EM_REPLACESEL, 0, 0), 0);
  EXPECT_EQ(Text(e), "text");
  EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, 99, 0), -1);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 0, 0), 0);
  char small[3];
  // Three bytes take two characters plus the null, and the count copied, 2, is returned.
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_STREQ(small, "te");
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(SendMessage(e, WM_GETTEXT, 10, 0), 0);
  SendMessage(e, EM_GETSEL, 0, 0);  // null receivers are allowed
}

TEST_F(EditTest, TheSelectionIsHighlightedWhileFocused) {
  HWND e = Edit(ES_AUTOHSCROLL, "WWWW");
  SendMessage(e, EM_SETSEL, 0, -1);
  ui_.Run_Until_Idle();
  const LRESULT end = SendMessage(e, EM_POSFROMCHAR, 3, 0);
  // Two pixels left of the last character's left edge is a column inside the selected text.
  const int inside = LOWORD(end) - 2;
  EXPECT_NE(Pixel(e, inside, 2), GetSysColor(COLOR_HIGHLIGHT));  // hidden without focus
  SetFocus(e);
  ui_.Run_Until_Idle();
  EXPECT_EQ(Pixel(e, inside, 2), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
