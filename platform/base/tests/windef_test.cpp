/*
 * Checks the Windows-style rectangle, colour and message-parameter helpers against the values
 * Windows gives.
 */
#include "base/windef.h"

#include <gtest/gtest.h>

TEST(Windef, RectangleOperations) {
  RECT r{};
  const RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, far{30, 30, 40, 40};
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{5, 5, 10, 10}));
  EXPECT_FALSE(IntersectRect(&r, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&r));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r, (RECT{0, 0, 20, 20}));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));  // right edge is outside
  OffsetRect(&r, 1, -1);
  InflateRect(&r, 2, 2);
  // Union {0,0,20,20} offset by (1,-1) is {1,-1,21,19}; inflating by 2 gives {-1,-3,23,21}.
  EXPECT_EQ(r, (RECT{-1, -3, 23, 21}));
}

TEST(Windef, PackingHelpers) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  // The WORD holds 0xFFFB; GET_X_LPARAM must sign-extend it back to -5.
  const LPARAM lp = MAKELPARAM(static_cast<WORD>(-5), 7);
  EXPECT_EQ(GET_X_LPARAM(lp), -5);
  EXPECT_EQ(GET_Y_LPARAM(lp), 7);
  EXPECT_EQ(HIWORD(MAKEWPARAM(1, 2)), 2);
  EXPECT_TRUE(FAILED(E_FAIL));
  // S_FALSE is 1, non-negative, so it counts as success.
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
}
