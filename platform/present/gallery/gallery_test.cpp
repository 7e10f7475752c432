// The gallery's window played headless: the behaviours the X11 tests then check on a display.

#include <gtest/gtest.h>

#include "gallery_app.h"
#include "present/headless.h"

namespace {

class GalleryTest : public ::testing::Test {
 protected:
  POINT Client(HWND hwnd, POINT p) { return present::Headless::Screen_Point(hwnd, p); }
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

}  // namespace
