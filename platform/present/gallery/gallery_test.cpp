// The gallery's window played headless: the behaviours the X11 tests then check on a display.

#include <gtest/gtest.h>

#include "gallery_app.h"
#include "present/headless.h"

namespace {

class GalleryTest : public ::testing::Test {
 protected:
  // The previous test's gallery quit when its window went: that WM_QUIT would end this test's
  // modal loops at once.
  GalleryTest() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  POINT Client(HWND hwnd, POINT p) { return present::Headless::Screen_Point(hwnd, p); }
  static void Queue_Keys(const char* text, int last_key) {
    for (const char* c = text; *c; ++c) win::Inject_Char(*c);
    win::Inject_Key(last_key, true);
    win::Inject_Key(last_key, false);
  }
  present::Headless screen_;
  gallery::Gallery g_ = gallery::Create_Gallery();
};

TEST_F(GalleryTest, ClickingATileTogglesItsColour) {
  screen_.Run_Until_Idle();
  COLORREF before = present::Headless::Client_Pixel(g_.tiles[0], POINT{10, 10});
  screen_.Click(Client(g_.tiles[0], POINT{10, 10}));
  EXPECT_EQ(gallery::Tile_Colour_Index(g_.tiles[0]), 1);
  EXPECT_NE(present::Headless::Client_Pixel(g_.tiles[0], POINT{10, 10}), before);
  EXPECT_EQ(gallery::Tile_Colour_Index(g_.tiles[1]), 0);
}

TEST_F(GalleryTest, TypedCharactersShowAndBackspaceTakesTheLastBack) {
  screen_.Type_Text("Hi, there!");
  screen_.Press_Key(VK_BACK);
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "Hi, there");
}

TEST_F(GalleryTest, CtrlCCopiesTheTypedTextAndCtrlVAddsIt) {
  screen_.Type_Text("ab");
  screen_.Key_Down(VK_CONTROL);
  screen_.Press_Key('C');
  screen_.Press_Key('V');
  screen_.Key_Up(VK_CONTROL);
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "abab");
}

TEST_F(GalleryTest, F2AsksANameInTheDialogFromTheTemplateAndF3AsksInAMessageBox) {
  std::string caption;
  screen_.Answer_Modal([&](HWND dialog) {
    char text[64];
    GetWindowText(dialog, text, sizeof text);
    caption = text;
    // Queued, not run here: the dialog's own loop passes them through IsDialogMessage.
    Queue_Keys("Ann", VK_RETURN);
  });
  screen_.Press_Key(VK_F2);
  EXPECT_EQ(caption, "Your name");
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "Ann");

  screen_.Answer_Modal([&](HWND) { Queue_Keys("x", VK_ESCAPE); });
  screen_.Press_Key(VK_F2);
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "Ann");

  screen_.Answer_Message_Box(IDNO);
  screen_.Press_Key(VK_F3);
  ASSERT_EQ(screen_.Message_Boxes().size(), 1u);
  EXPECT_EQ(screen_.Message_Boxes()[0].caption, "Gallery question");
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "Annno");
}

TEST_F(GalleryTest, PopupOpensAtTheRightClickAndClosesOnEscOrAClickElsewhere) {
  POINT at = Client(g_.frame, POINT{200, 140});
  screen_.Click(at, win::Mouse_Button::kRight);
  HWND popup = gallery::Popup(g_.frame);
  ASSERT_NE(popup, nullptr);
  RECT r;
  GetWindowRect(popup, &r);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  screen_.Press_Key(VK_ESCAPE);
  EXPECT_FALSE(IsWindow(popup));

  screen_.Click(at, win::Mouse_Button::kRight);
  popup = gallery::Popup(g_.frame);
  ASSERT_NE(popup, nullptr);
  screen_.Click(POINT{900, 700});  // outside every window: the popup's capture takes it
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(GalleryTest, TheFileMenuAsksTheQuestionAndExitCloses) {
  HMENU bar = GetMenu(g_.frame);
  ASSERT_NE(bar, nullptr);
  HMENU file = GetSubMenu(bar, 0);
  auto item = [&](HMENU menu, UINT position) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(g_.frame, menu, position, &r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  // The menu's own loop waits for the click on "&Question..."; the box that command opens is
  // answered next.
  screen_.Answer_Modal([&](HWND) { screen_.Click(item(file, 1)); });
  screen_.Answer_Message_Box(IDYES);
  screen_.Click(item(bar, 0));
  ASSERT_EQ(screen_.Message_Boxes().size(), 1u);
  EXPECT_EQ(screen_.Message_Boxes()[0].caption, "Gallery question");
  EXPECT_EQ(gallery::Typed_Text(g_.frame), "yes");

  screen_.Answer_Modal([&](HWND) { screen_.Click(item(file, 5)); });  // "E&xit"
  screen_.Click(item(bar, 0));
  EXPECT_FALSE(IsWindow(g_.frame));
}

}  // namespace
