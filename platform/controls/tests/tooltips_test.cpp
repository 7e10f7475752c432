/*
 * Checks a tooltip window against simulated pointer moves and the fixture clock: show and pop
 * delays, adding and deleting tools, text fetched on demand, wrapping width, tools over a disabled
 * button or in a caption, deactivation and refused records. SetUp creates the tip owned by parent_
 * with fixed delays, then Relay_From sets a Recorder handler that forwards the relayed window's
 * mouse messages with TTM_RELAYEVENT. The same handler hands WM_NOTIFY to on_notify_, which tests
 * set to answer the tip's requests. A test watching another window calls Relay_From with it.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/commctrl.h"
#include "fixture.h"

using test::Recorder;

namespace {

class TooltipTest : public test::ControlTest {
 protected:
  void SetUp() override {
    tip_ = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                          parent_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip_);
    // As the Parts set their tips up: at once, for as long as the pointer rests.
    SendMessage(tip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
    SendMessage(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 50);
    SendMessage(tip_, TTM_SETDELAYTIME, TTDT_RESHOW, 200);
    // The parent relays its mouse messages, as the Parts' windows do.
    Relay_From(parent_);
  }
  void Relay_From(HWND window) {
    relayed_ = window;
    Recorder::Get().Set_Handler([this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      // WM_NCMOUSEMOVE is forwarded too, for the caption tool whose rectangle lies outside the
      // client area; nullopt lets the message go on as usual.
      if (h == relayed_ && ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || m == WM_NCMOUSEMOVE)) {
        MSG msg{h, m, w, l, 0, {}};
        SendMessage(tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
      }
      if (m == WM_NOTIFY && on_notify_) on_notify_(reinterpret_cast<NMHDR*>(l));
      return std::nullopt;
    });
  }
  // The rectangle is in the window's client coordinates; TTM_ADDTOOL fails for a window and id
  // pair already added.
  bool Add_Tool(HWND window, UINT_PTR id, RECT rect, const char* text, UINT flags = 0) {
    TOOLINFO info{sizeof info, flags, window, id, rect, nullptr, const_cast<LPSTR>(text), 0};
    return SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
  }
  bool Shown() { return IsWindowVisible(tip_); }
  int Tip_Width() {
    RECT r;
    GetWindowRect(tip_, &r);
    return r.right - r.left;
  }

  HWND tip_ = nullptr;
  HWND relayed_ = nullptr;
  std::function<void(NMHDR*)> on_notify_;
};

TEST_F(TooltipTest, ATipShowsAfterTheInitialDelayAndPopsAfterTheAutoPopDelay) {
  ASSERT_TRUE(Add_Tool(parent_, 1, RECT{0, 0, 100, 100}, "Hello"));
  // Same window and id 1: refused, count stays 1.
  EXPECT_FALSE(Add_Tool(parent_, 1, RECT{0, 0, 10, 10}, "again"));  // the same tool twice
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The tip shows at 50 ms, not 49, at the pointer's x and below it.
  ui_.Move_Mouse(POINT{50, 50});
  ui_.Advance_Clock(49);
  EXPECT_FALSE(Shown());
  ui_.Advance_Clock(1);
  ASSERT_TRUE(Shown());
  RECT r;
  GetWindowRect(tip_, &r);
  EXPECT_EQ(r.left, 50);
  EXPECT_GT(r.top, 50);
  // Its colours: the tooltip background with text on it.
  EXPECT_EQ(present::Headless::Screen_Pixel(POINT{r.right - 2, r.bottom - 2}), GetSysColor(COLOR_INFOBK));
  // Moving within the tool does not restart the pop timer: 32766 + 1 ms after showing it hides.
  ui_.Move_Mouse(POINT{52, 50});
  ui_.Advance_Clock(32766);
  EXPECT_TRUE(Shown());
  ui_.Advance_Clock(1);
  EXPECT_FALSE(Shown());
  // Resting on the same tool does not bring it back; leaving and coming back does.
  ui_.Move_Mouse(POINT{54, 50});
  ui_.Advance_Clock(100);
  EXPECT_FALSE(Shown());
  // (150, 150) is outside the 100 by 100 tool; coming back starts the 50 ms delay again, and a
  // click hides the tip.
  ui_.Move_Mouse(POINT{150, 150});
  ui_.Move_Mouse(POINT{50, 50});
  ui_.Advance_Clock(50);
  EXPECT_TRUE(Shown());
  ui_.Click(POINT{50, 50});
  EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, TextOnDemandAndUpdatedText) {
  ASSERT_TRUE(Add_Tool(parent_, 7, RECT{0, 0, 100, 100}, LPSTR_TEXTCALLBACK));
  std::string answer = "short";
  int asked = 0;
  // TTN_GETDISPINFO comes each time the tip shows; answer.data() points at the test's string,
  // which changes later.
  on_notify_ = [&](NMHDR* header) {
    if (header->code != TTN_GETDISPINFO) return;
    ++asked;
    EXPECT_EQ(header->hwndFrom, tip_);
    EXPECT_EQ(header->idFrom, 7u);
    reinterpret_cast<NMTTDISPINFO*>(header)->lpszText = answer.data();
  };
  ui_.Move_Mouse(POINT{20, 20});
  ui_.Advance_Clock(50);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(asked, 1);
  const int short_width = Tip_Width();
  answer = "a much longer text than before";
  ui_.Move_Mouse(POINT{200, 200});
  ui_.Move_Mouse(POINT{20, 20});
  ui_.Advance_Clock(200);  // the reshow delay: a tip was showing a moment ago
  ASSERT_TRUE(Shown());
  EXPECT_EQ(asked, 2);
  EXPECT_GT(Tip_Width(), short_width);

  // Fixed text replaces the callback and resizes the shown tip to about its "short" width; asked
  // stays 2 because the tip no longer asks.
  TOOLINFO info{sizeof info, 0, parent_, 7, {}, nullptr, const_cast<LPSTR>("fixed"), 0};
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_LT(Tip_Width(), short_width + 10);
  char text[80] = {};
  info.lpszText = text;
  SendMessage(tip_, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, "fixed");
  EXPECT_EQ(asked, 2);
}

TEST_F(TooltipTest, MultiLineTipsWrapAtTheMaximumWidth) {
  ASSERT_TRUE(Add_Tool(parent_, 1, RECT{0, 0, 100, 100}, "first line\nsecond line"));
  ui_.Move_Mouse(POINT{20, 20});
  ui_.Advance_Clock(50);
  RECT one;
  GetWindowRect(tip_, &one);
  // The second tip is taller and narrower, so the newline splits the text only once a maximum
  // width is set.
  SendMessage(tip_, TTM_SETMAXTIPWIDTH, 0, 32767);
  ui_.Move_Mouse(POINT{200, 200});
  ui_.Move_Mouse(POINT{20, 20});
  ui_.Advance_Clock(200);
  RECT two;
  GetWindowRect(tip_, &two);
  EXPECT_GT(two.bottom - two.top, one.bottom - one.top);
  EXPECT_LT(two.right - two.left, one.right - one.left);
}

TEST_F(TooltipTest, ToolsOverDisabledControlsAndDeletedTools) {
  HWND button = Control(WC_BUTTON, "Next", BS_PUSHBUTTON, 3, 200, 200, 80, 24);
  EnableWindow(button, FALSE);
  // With TTF_IDISHWND the id is the button's handle and the empty rectangle is not used; the tip
  // still shows over the disabled button.
  ASSERT_TRUE(Add_Tool(parent_, reinterpret_cast<UINT_PTR>(button), RECT{}, "You are on last page", TTF_IDISHWND));
  ui_.Move_Mouse(Center(button));
  ui_.Advance_Clock(50);
  EXPECT_TRUE(Shown());
  TOOLINFO info{sizeof info, TTF_IDISHWND, parent_, reinterpret_cast<UINT_PTR>(button), {}, nullptr, nullptr, 0};
  // Deleting the showing tool hides it at once; afterwards nothing shows over the button.
  SendMessage(tip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(SendMessage(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  ui_.Move_Mouse(POINT{5, 5});
  ui_.Move_Mouse(Center(button));
  ui_.Advance_Clock(100);
  EXPECT_FALSE(Shown());
}

TEST_F(TooltipTest, ToolsInTheCaptionAndAnInactiveTooltip) {
  HWND frame = CreateWindowEx(0, test::Recording_Class(), "Floating", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200,
                              150, nullptr, nullptr, nullptr, nullptr);
  Relay_From(frame);
  // A rectangle above the client area: the caption, in client coordinates.
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  ASSERT_TRUE(Add_Tool(frame, 1, RECT{0, -caption, 100, 0}, "Dock back"));
  // x = 120 is 20 inside the frame at 100; y is the frame's top plus its border plus half the
  // caption.
  POINT in_caption{120, 100 + GetSystemMetrics(SM_CYFIXEDFRAME) + caption / 2};
  ui_.Move_Mouse(in_caption);
  ui_.Advance_Clock(50);
  EXPECT_TRUE(Shown());
  // An inactive tip hides and stays hidden even when the pointer leaves and returns.
  SendMessage(tip_, TTM_ACTIVATE, FALSE, 0);
  EXPECT_FALSE(Shown());
  ui_.Move_Mouse(POINT{300, 300});
  ui_.Move_Mouse(in_caption);
  ui_.Advance_Clock(100);
  EXPECT_FALSE(Shown());
  DestroyWindow(frame);
}

TEST_F(TooltipTest, BadToolRecordsAreRefused) {
  EXPECT_FALSE(SendMessage(tip_, TTM_ADDTOOL, 0, 0));
  // cbSize 8 is smaller than TOOLINFO, so the record is refused; id 99 was never added; the delays
  // set in SetUp are unchanged.
  TOOLINFO small{8, 0, parent_, 1, {}, nullptr, nullptr, 0};
  EXPECT_FALSE(SendMessage(tip_, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&small)));
  SendMessage(tip_, TTM_DELTOOL, 0, 0);
  SendMessage(tip_, TTM_RELAYEVENT, 0, 0);
  SendMessage(tip_, TTM_UPDATETIPTEXT, 0, 0);
  TOOLINFO missing{sizeof missing, 0, parent_, 99, {}, nullptr, nullptr, 0};
  EXPECT_FALSE(SendMessage(tip_, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&missing)));
  EXPECT_EQ(SendMessage(tip_, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 32767);
}

}  // namespace
