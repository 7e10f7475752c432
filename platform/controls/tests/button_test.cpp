/*
 * Each test creates buttons on the fixture's parent window and drives them with simulated mouse
 * and keyboard input or with messages. It then checks the recorded messages, the BN_CLICKED
 * commands, the check and push states, owner-draw data or painted pixels. Buttons default to 80 ×
 * 24 at (10, 10) in the parent, which several rectangle and pixel checks rely on.
 */
#include <gtest/gtest.h>

#include "controls/commctrl.h"
#include "fixture.h"

using test::kLparam;
using test::kPosted;
using test::kSent;
using test::kWparam;
using test::Recorder;

namespace {

class ButtonTest : public test::ControlTest {
 protected:
  // Creates a WC_BUTTON child through the fixture; tests stack buttons by passing y.
  HWND Button(const char* text, DWORD style, int id, int x = 10, int y = 10, int w = 80, int h = 24) {
    return Control(WC_BUTTON, text, style, id, x, y, w, h);
  }
  LRESULT Check(HWND b) { return SendMessage(b, BM_GETCHECK, 0, 0); }
};

// The expected order: press and release arrive posted, releasing the capture sends
// WM_CAPTURECHANGED, and only then does the parent get WM_COMMAND with MAKEWPARAM(id, BN_CLICKED)
// and the button as lParam. A click also gives the button focus.
TEST_F(ButtonTest, AClickSendsBnClickedAfterTheButtonIsReleased) {
  HWND b = Button("OK", BS_PUSHBUTTON, 7);
  Recorder::Get().Watch(b);
  Recorder::Get().Clear_Log();
  ui_.Click(Center(b));
  EXPECT_TRUE(test::Recorded_Sequence({
      {b, WM_LBUTTONDOWN, kPosted},
      {b, WM_LBUTTONUP, kPosted},
      {b, WM_CAPTURECHANGED, kSent},
      {parent_, WM_COMMAND, kSent | kWparam | kLparam, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(b)},
  }));
  EXPECT_EQ(GetFocus(), b);
}

// While the button holds the capture, the pushed state follows whether the pointer is over it.
// Releasing outside sends no click, frees the capture and clears the pushed state.
TEST_F(ButtonTest, ReleasingOutsideDoesNotClickAndThePushedLookFollowsThePointer) {
  HWND b = Button("OK", BS_PUSHBUTTON, 7);
  ui_.Press(Center(b));
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  ui_.Move_Mouse(Screen(b, POINT{200, 100}));
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  ui_.Move_Mouse(Center(b));
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  ui_.Move_Mouse(Screen(b, POINT{200, 100}));
  ui_.Release(Screen(b, POINT{200, 100}));
  EXPECT_TRUE(Commands(BN_CLICKED).empty());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ButtonTest, CheckBoxesCycleThroughTheirStates) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> after_clicks;
  };
  // Each style is clicked three times. BS_AUTO3STATE cycles checked, indeterminate, unchecked;
  // BS_CHECKBOX is not automatic, so it stays unchecked; push buttons report 0. Every style still
  // sends three BN_CLICKED.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it
      {BS_PUSHBUTTON, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    HWND b = Button("Box", c.style | WS_TABSTOP, 3);
    for (LRESULT expected : c.after_clicks) {
      ui_.Click(Center(b));
      EXPECT_EQ(Check(b), expected) << "style " << c.style;
    }
    EXPECT_EQ(Commands(BN_CLICKED).size(), 3u) << "style " << c.style;
    // The button is destroyed and the log cleared, so the next style's click count starts at zero.
    DestroyWindow(b);
    Recorder::Get().Clear_Log();
  }
  // A two-state box takes the indeterminate state as checked; push buttons keep no check.
  HWND two = Button("Two", BS_CHECKBOX, 4);
  SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(Check(two), BST_CHECKED);
  HWND three = Button("Three", BS_3STATE, 5, 10, 40);
  SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(Check(three), BST_INDETERMINATE);
  HWND push = Button("Push", BS_PUSHBUTTON, 6, 10, 70);
  SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Check(push), 0);
}

TEST_F(ButtonTest, AutomaticRadioButtonsUncheckTheOthersOfTheirGroupOnly) {
  // WS_GROUP on a and e splits the buttons into groups: a to d, and e onward. Clicking b unchecks
  // a, but not the check box, which is not a radio button, and not e, which is in the next group.
  HWND a = Button("a", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 10);
  HWND b = Button("b", BS_AUTORADIOBUTTON, 2, 10, 35);
  HWND check = Button("c", BS_AUTOCHECKBOX, 3, 10, 60);
  HWND d = Button("d", BS_AUTORADIOBUTTON, 4, 10, 85);
  HWND e = Button("e", BS_AUTORADIOBUTTON | WS_GROUP, 5, 10, 110);
  SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(e, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  ui_.Click(Center(b));
  EXPECT_EQ(Check(a), BST_UNCHECKED);
  EXPECT_EQ(Check(b), BST_CHECKED);
  EXPECT_EQ(Check(check), BST_CHECKED);
  EXPECT_EQ(Check(e), BST_CHECKED);
  ui_.Click(Center(d));
  EXPECT_EQ(Check(b), BST_UNCHECKED);
  EXPECT_EQ(Check(d), BST_CHECKED);
  // The checked radio button is the group's tab stop.
  EXPECT_TRUE(GetWindowLong(d, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLong(b, GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(SendMessage(d, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
}

TEST_F(ButtonTest, OwnerDrawnButtonsAreDrawnByTheParentWithTheirState) {
  std::vector<DRAWITEMSTRUCT> drawn;
  // Copies every DRAWITEMSTRUCT the parent receives, since the pointed-to structure is valid only
  // during the message.
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_DRAWITEM) drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
    return std::nullopt;
  });
  HWND b = Button("", BS_OWNERDRAW, 9);
  ui_.Run_Until_Idle();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, ODT_BUTTON);
  EXPECT_EQ(drawn.back().CtlID, 9u);
  EXPECT_EQ(drawn.back().hwndItem, b);
  // The item rectangle is the whole client area of the default 80 × 24 button. With no press and
  // no focus the state is 0.
  EXPECT_EQ(drawn.back().rcItem, (RECT{0, 0, 80, 24}));
  EXPECT_EQ(drawn.back().itemState, 0u);

  ui_.Press(Center(b));
  // Pressing selects and focuses the button; releasing keeps only the focus.
  EXPECT_EQ(drawn.back().itemState, ODS_SELECTED | ODS_FOCUS);
  ui_.Release(Center(b));
  EXPECT_EQ(drawn.back().itemState, ODS_FOCUS);
  EXPECT_EQ(Commands(BN_CLICKED).size(), 1u);
  EnableWindow(b, FALSE);
  ui_.Run_Until_Idle();
  EXPECT_TRUE(drawn.back().itemState & ODS_DISABLED);
}

TEST_F(ButtonTest, SpaceAndBmClickClickButtonsThatAreEnabled) {
  HWND b = Button("OK", BS_PUSHBUTTON, 7);
  SetFocus(b);
  ui_.Press_Key(VK_SPACE);
  EXPECT_EQ(Commands(BN_CLICKED).size(), 1u);
  SendMessage(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Commands(BN_CLICKED).size(), 2u);
  EnableWindow(b, FALSE);
  // A disabled button ignores both BM_CLICK and the mouse, so the count stays 2.
  SendMessage(b, BM_CLICK, 0, 0);
  ui_.Click(Center(b));
  EXPECT_EQ(Commands(BN_CLICKED).size(), 2u);
}

TEST_F(ButtonTest, SetStyleMakesTheDefaultButton) {
  HWND b = Button("OK", BS_PUSHBUTTON, 1);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // Changing the button style keeps the other style bits, such as WS_CHILD.
  EXPECT_TRUE(GetWindowLong(b, GWL_STYLE) & WS_CHILD);
  ui_.Run_Until_Idle();
  // The default button's dark frame, then the raised edge inside it.
  EXPECT_EQ(Pixel(b, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
  // In the 24-pixel-high button, row 0 is the frame and row 1 the highlight at the top of the
  // raised edge. Row 22 is the edge's dark shadow, just inside the frame's bottom row.
  EXPECT_EQ(Pixel(b, 40, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(b, 40, 22), GetSysColor(COLOR_3DDKSHADOW));
}

// The parent destroys the button from its BN_CLICKED handler; the test passes when the click
// finishes with the button destroyed.
TEST_F(ButtonTest, TheParentMayDestroyAButtonWhileItReportsAClick) {
  Recorder::Get().Set_Handler([](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) DestroyWindow(reinterpret_cast<HWND>(l));
    return std::nullopt;
  });
  HWND b = Button("Close", BS_AUTOCHECKBOX, 2);
  ui_.Click(Center(b));
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(ButtonTest, CheckBoxesAndPushLikeButtonsShowTheirState) {
  HWND box = Button("Box", BS_AUTOCHECKBOX, 1, 10, 10, 80, 20);
  HWND like = Button("Like", BS_AUTOCHECKBOX | BS_PUSHLIKE, 2, 10, 40, 80, 24);
  ui_.Run_Until_Idle();
  // The box is 13 x 13 at the left, centred vertically: white inside a sunken edge.
  const int top = (20 - 13) / 2;
  // With top = (20 − 13) / 2 = 3, pixel (0, 3) is the sunken edge's outer shadow and (6, 9) is the
  // inside of the box.
  EXPECT_EQ(Pixel(box, 0, top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(box, 6, top + 6), GetSysColor(COLOR_WINDOW));
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(like, BM_SETCHECK, BST_CHECKED, 0);
  ui_.Run_Until_Idle();
  // The check mark's middle pixel, and the checked push-like button's sunken edge.
  EXPECT_EQ(Pixel(box, 3, top + 6), GetSysColor(COLOR_WINDOWTEXT));
  // The checked push-like button looks sunken: shadow on its top row 0, highlight on its bottom
  // row 23.
  EXPECT_EQ(Pixel(like, 40, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Pixel(like, 40, 23), GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace
