/*
 * Tests the image list's drag image, which is painted over whatever the screen shows and must
 * restore those pixels when it moves, hides or leaves. Red_Square builds a one-image masked list,
 * and At reads screen pixels through the headless presenter. The calls must come in order:
 * BeginDrag, DragEnter, any DragMove or DragShowNolock, DragLeave, then EndDrag. The second test
 * checks that calls made out of that order fail.
 */
#include <gtest/gtest.h>

#include "controls/image_list.h"
#include "fixture.h"

namespace {

class DragImageTest : public test::ControlTest {
 protected:
  // An 8 x 8 image: a red 4 x 4 square inside a green border, green being the mask colour.
  static HIMAGELIST Red_Square() {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0)), red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 8, 8}, inside{2, 2, 6, 6};
    FillRect(dc, &all, green);
    FillRect(dc, &inside, red);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(green);
    DeleteObject(red);
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    // Green is the mask colour, so the border turns transparent and only the red 4 x 4 centre is
    // drawn.
    ImageList_AddMasked(list, bitmap, RGB(0, 255, 0));
    DeleteObject(bitmap);
    return list;
  }
  static COLORREF At(int x, int y) { return present::Headless::Screen_Pixel(POINT{x, y}); }
};

TEST_F(DragImageTest, TheImageFollowsAndLeavesTheScreenAsItWas) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF red = RGB(255, 0, 0);
  HIMAGELIST list = Red_Square();
  // The hotspot (4, 4) places the red square from x - 2 to x + 1 around the drag point. At (100,
  // 120) it covers 98 to 101 and 118 to 121, so (101, 121) is red.
  ASSERT_TRUE(ImageList_BeginDrag(list, 0, 4, 4));
  ImageList_Destroy(list);  // the drag keeps its own copy
  SetCapture(parent_);

  ASSERT_TRUE(ImageList_DragEnter(nullptr, 50, 50));
  EXPECT_EQ(At(50, 50), red);
  EXPECT_EQ(At(46, 46), face);  // the green border is transparent
  ASSERT_TRUE(ImageList_DragMove(100, 120));
  // A move puts back the pixels the image left behind.
  EXPECT_EQ(At(50, 50), face);
  EXPECT_EQ(At(101, 121), red);
  ASSERT_TRUE(ImageList_DragShowNolock(FALSE));
  EXPECT_EQ(At(101, 121), face);
  ASSERT_TRUE(ImageList_DragMove(200, 200));  // hidden, it moves unseen
  EXPECT_EQ(At(200, 200), face);
  ASSERT_TRUE(ImageList_DragShowNolock(TRUE));
  EXPECT_EQ(At(200, 200), red);
  ASSERT_TRUE(ImageList_DragLeave(nullptr));
  EXPECT_EQ(At(200, 200), face);
  ImageList_EndDrag();
  ReleaseCapture();
  ui_.Run_Until_Idle();
  EXPECT_EQ(At(200, 200), face);
}

TEST_F(DragImageTest, CallsOutOfTurnFail) {
  HIMAGELIST list = Red_Square();
  EXPECT_FALSE(ImageList_DragEnter(nullptr, 0, 0));
  EXPECT_FALSE(ImageList_DragMove(1, 1));
  EXPECT_FALSE(ImageList_DragShowNolock(TRUE));
  // Index 1 does not exist in a one-image list.
  EXPECT_FALSE(ImageList_BeginDrag(list, 1, 0, 0));
  EXPECT_FALSE(ImageList_BeginDrag(nullptr, 0, 0, 0));
  ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, 0));
  EXPECT_FALSE(ImageList_DragLeave(nullptr));  // not entered
  ASSERT_TRUE(ImageList_DragEnter(parent_, 10, 10));
  // Entering a second time while already entered fails.
  EXPECT_FALSE(ImageList_DragEnter(parent_, 10, 10));
  EXPECT_FALSE(ImageList_DragLeave(nullptr));  // another window than the one locked
  ImageList_EndDrag();  // leaves and unlocks
  EXPECT_FALSE(ImageList_DragMove(1, 1));
  ImageList_EndDrag();  // twice is harmless
  ImageList_Destroy(list);
}

}  // namespace
