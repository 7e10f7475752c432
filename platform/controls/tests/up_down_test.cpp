/*
 * Tests an up-down control joined to a numeric edit buddy: placing itself beside the buddy,
 * stepping by mouse and arrow keys, clamping at its range, and showing the position as text. Each
 * test starts from the fixture's range of 1 to 10 at position 5. Input goes through the fixture's
 * simulated clicks and key presses. A recorder's handler lets the parent inspect, change or refuse
 * each step.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/commctrl.h"
#include "fixture.h"

using test::Recorder;

namespace {

class UpDownTest : public test::ControlTest {
 protected:
  // The edit is created before the spin because UDS_AUTOBUDDY takes the sibling created just
  // before it as the buddy.
  void SetUp() override {
    buddy_ = Control(WC_EDIT, "", ES_NUMBER | ES_AUTOHSCROLL, 206, 10, 10, 60, 20, WS_EX_CLIENTEDGE);
    spin_ = Control(UPDOWN_CLASS, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 205, 0, 0, 16,
                    20);
    SendMessage(spin_, UDM_SETRANGE32, 1, 10);
    SendMessage(spin_, UDM_SETPOS32, 0, 5);
  }
  std::string Buddy_Text() {
    char text[16] = {};
    GetWindowText(buddy_, text, sizeof text);
    return text;
  }
  // Points in the upper and lower halves of the 16 x 20 arrows, turned into screen points for the
  // simulated clicks.
  POINT Up() { return Screen(spin_, POINT{8, 4}); }
  POINT Down() { return Screen(spin_, POINT{8, 16}); }
  HWND buddy_ = nullptr, spin_ = nullptr;
};

TEST_F(UpDownTest, TheBuddyShowsThePositionAndSitsBesideTheArrows) {
  EXPECT_EQ(SendMessage(spin_, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(buddy_));
  EXPECT_EQ(Buddy_Text(), "5");
  RECT buddy, spin;
  GetWindowRect(buddy_, &buddy);
  GetWindowRect(spin_, &spin);
  EXPECT_EQ(buddy.right, spin.left);
  // The arrows end where the 60-wide buddy used to end (10 + 60 = 70), so the buddy gives up its
  // right 16 pixels.
  EXPECT_EQ(spin.right, 70);
  EXPECT_EQ(spin.bottom - spin.top, 20);
  ui_.Click(Up());
  EXPECT_EQ(Buddy_Text(), "6");
  ui_.Click(Down());
  ui_.Click(Down());
  EXPECT_EQ(Buddy_Text(), "4");
  EXPECT_EQ(SendMessage(spin_, UDM_GETPOS32, 0, 0), 4);
}

TEST_F(UpDownTest, TheRangeStopsStepsAndArrowKeysStepInTheBuddy) {
  SetFocus(buddy_);
  // Eight steps up from 5 would reach 13, but the range stops the position at 10; likewise twelve
  // steps down stop at 1.
  for (int i = 0; i < 8; ++i) ui_.Press_Key(VK_UP);
  EXPECT_EQ(Buddy_Text(), "10");
  for (int i = 0; i < 12; ++i) ui_.Press_Key(VK_DOWN);
  EXPECT_EQ(Buddy_Text(), "1");
  // What the user typed in the buddy is where the next step starts.
  SetWindowText(buddy_, "7");
  ui_.Click(Up());
  EXPECT_EQ(Buddy_Text(), "8");
  SetWindowText(buddy_, "");
  BOOL error = FALSE;
  SendMessage(spin_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
  // UDM_GETPOS reports the unreadable buddy text through its high word instead.
  EXPECT_EQ(HIWORD(SendMessage(spin_, UDM_GETPOS, 0, 0)), 1);
}

TEST_F(UpDownTest, TheParentMayChangeOrRefuseAStep) {
  std::vector<NMUPDOWN> steps;
  Recorder::Get().Set_Handler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_NOTIFY) return std::nullopt;
    auto* step = reinterpret_cast<NMUPDOWN*>(l);
    if (step->hdr.code != UDN_DELTAPOS) return std::nullopt;
    steps.push_back(*step);
    // With a delta of 1 × 3 the first click moves 5 to 8, and returning nonzero for the second
    // keeps it there.
    if (steps.size() == 1) step->iDelta *= 3;  // the first step is a big one
    return steps.size() == 2 ? 1 : 0;          // the second is refused
  });
  ui_.Click(Up());
  EXPECT_EQ(Buddy_Text(), "8");
  ui_.Click(Up());
  EXPECT_EQ(Buddy_Text(), "8");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].iPos, 5);
  EXPECT_EQ(steps[0].iDelta, 1);
  EXPECT_EQ(steps[0].hdr.idFrom, 205u);
  EXPECT_EQ(steps[1].iPos, 8);
  const auto scrolls = Recorder::Get().Of(WM_VSCROLL);
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(scrolls.back().lparam, reinterpret_cast<LPARAM>(spin_));
}

TEST_F(UpDownTest, LargeNumbersShowThousandsSeparators) {
  SendMessage(spin_, UDM_SETRANGE32, 0, 5000);
  SendMessage(spin_, UDM_SETPOS32, 0, 1234);
  EXPECT_EQ(Buddy_Text(), "1,234");
  ui_.Click(Up());
  EXPECT_EQ(Buddy_Text(), "1,235");
  // The position reads 1235, so stepping parsed the grouped text "1,234" back into a number.
  EXPECT_EQ(SendMessage(spin_, UDM_GETPOS32, 0, 0), 1235);
}

}  // namespace
