/*
 * Exercises the drawing calls against in-memory surfaces: lines and pens, fills and system
 * colours, clipping, shapes, 3D edges, frame controls, self-undoing frames, object selection and
 * integer helpers. Each test draws through a device context and then reads pixels back with
 * Canvas::At, Count or Ink_Box, so expectations are exact positions and colours. A new Canvas
 * starts white with the stock black pen and white brush selected, which the tests rely on when
 * they compare SelectObject's return value. Created objects are always deselected before
 * DeleteObject, because deleting a selected object fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Checks the half-open line rule: the start pixel is painted, the end pixel is not, and one pixel
// is painted per step along the longer axis. For (10,10) to (17,40) that is max(7, 30) = 30 black
// pixels. The cases cover both horizontal directions, vertical, both diagonals and a steep slope.
TEST(Lines, EndPointIsNotPaintedAndEveryStepIs) {
  struct Case {
    POINT from, to;
  };
  const Case cases[] = {{{5, 5}, {40, 5}},    {{40, 8}, {5, 8}},    {{5, 5}, {5, 40}},
                        {{10, 10}, {30, 30}}, {{30, 10}, {10, 30}}, {{10, 10}, {17, 40}}};
  for (const Case& c : cases) {
    // A fresh canvas per case, so Count sees only this line's pixels.
    Canvas canvas;
    MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc, c.to.x, c.to.y);
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
    EXPECT_EQ(canvas.At(c.from.x, c.from.y), kBlack);
    EXPECT_EQ(canvas.At(c.to.x, c.to.y), kWhite);
    EXPECT_EQ(canvas.Count(kBlack), std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y)));
    POINT position{};
    // LineTo must leave the current position at its end point, not one step short of it.
    GetCurrentPositionEx(canvas.dc, &position);
    EXPECT_EQ(position, c.to);
  }
}

// The pen, background mode and raster op set here accumulate on one canvas, so each check depends
// on the ones before it; row 1 keeps the red line drawn first for the XOR checks below.
TEST(Lines, PenStylesColoursAndRasterModes) {
  Canvas canvas;
  HPEN red = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(canvas.dc, red);
  // The default pen of a new DC is the stock black pen.
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 10, 1);
  EXPECT_EQ(canvas.At(3, 1), kRed);

  // Dotted: gaps between the dots, filled with the background colour only when opaque.
  HPEN dotted = CreatePen(PS_DOT, 1, kBlack);
  SelectObject(canvas.dc, dotted);
  // With TRANSPARENT the gaps keep the white underneath. The bounds of 10 and 50 out of 60 accept
  // any pattern that is neither solid nor empty.
  SetBkMode(canvas.dc, TRANSPARENT);
  MoveToEx(canvas.dc, 0, 3, nullptr);
  LineTo(canvas.dc, 60, 3);
  int on = 0;
  for (int x = 0; x < 60; ++x) on += canvas.At(x, 3) == kBlack;
  EXPECT_GT(on, 10);
  EXPECT_LT(on, 50);
  // With OPAQUE the gaps take the background colour, so no white may remain on row 5.
  SetBkMode(canvas.dc, OPAQUE);
  SetBkColor(canvas.dc, kRed);
  MoveToEx(canvas.dc, 0, 5, nullptr);
  LineTo(canvas.dc, 60, 5);
  for (int x = 0; x < 60; ++x) EXPECT_TRUE(canvas.At(x, 5) == kBlack || canvas.At(x, 5) == kRed) << x;

  // NULL_PEN paints nothing, so the row stays white.
  SelectObject(canvas.dc, GetStockObject(NULL_PEN));
  MoveToEx(canvas.dc, 0, 7, nullptr);
  LineTo(canvas.dc, 60, 7);
  EXPECT_EQ(canvas.At(3, 7), kWhite);

  // XOR twice gives the picture back; R2_NOT inverts whatever is there.
  SelectObject(canvas.dc, red);
  // XOR of the red pen with the red pixel from the first line gives black. A second pass gives red
  // back. R2_NOT ignores the pen and inverts the destination: FF0000 becomes 00FFFF.
  SetROP2(canvas.dc, R2_XORPEN);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 10, 1);
  EXPECT_EQ(canvas.At(3, 1), kBlack);  // red on red
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 10, 1);
  EXPECT_EQ(canvas.At(3, 1), kRed);
  SetROP2(canvas.dc, R2_NOT);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 10, 1);
  EXPECT_EQ(canvas.At(3, 1), RGB(0, 255, 255));

  // The stock pen goes back in first, because a pen still selected cannot be deleted.
  SelectObject(canvas.dc, old);
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(dotted));
}

// FillRect covers the half-open rectangle: {2,3,6,8} spans x 2..5 and y 3..7, which is 4 × 5 = 20
// pixels. The brush may also be a system colour index plus one, a system colour brush or a stock
// brush.
TEST(Fill, BrushesAndSystemColourIndexes) {
  Canvas canvas;
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  RECT rect{2, 3, 6, 8};
  FillRect(canvas.dc, &rect, brush);
  EXPECT_EQ(canvas.At(2, 3), RGB(10, 20, 30));
  EXPECT_EQ(canvas.At(5, 7), RGB(10, 20, 30));
  EXPECT_EQ(canvas.At(6, 7), kWhite);  // right and bottom edges are outside
  EXPECT_EQ(canvas.At(5, 8), kWhite);
  EXPECT_EQ(canvas.Count(RGB(10, 20, 30)), 20);
  DeleteObject(brush);

  rect = RECT{10, 10, 12, 12};
  // A handle whose value is a COLOR_ index plus one is taken as that system colour rather than as
  // a brush object.
  FillRect(canvas.dc, &rect, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(canvas.At(10, 10), GetSysColor(COLOR_BTNFACE));
  FillRect(canvas.dc, &rect, GetSysColorBrush(COLOR_INFOBK));
  EXPECT_EQ(canvas.At(11, 11), GetSysColor(COLOR_INFOBK));
  FillRect(canvas.dc, &rect, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(canvas.At(11, 11), kBlack);

  rect = RECT{20, 20, 25, 24};
  // FrameRect draws a one-pixel border inside the half-open rectangle. (20,20) and (24,23) are its
  // first and last pixels; (22,22) is interior and (25,23) lies outside.
  FrameRect(canvas.dc, &rect, GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(canvas.At(20, 20), kBlack);
  EXPECT_EQ(canvas.At(24, 23), kBlack);
  EXPECT_EQ(canvas.At(22, 22), kWhite);
  EXPECT_EQ(canvas.At(25, 23), kWhite);
}

// Pins the fixed colours GetSysColor reports. An unknown index gives 0, and an invalid one gives a
// null brush.
TEST(Fill, ClassicPalette) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), kWhite);
  EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), kBlack);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), kWhite);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(999), 0u);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
}

TEST(Clip, NothingIsDrawnOutsideTheClip) {
  // The DC's origin and visible rectangle are given in surface coordinates; DC coordinate (0,0)
  // lands on surface (10,5). A fill far larger than the surface may touch only the visible part.
  gdi::Surface surface(50, 40, 0xFFFFFF);
  // A window at (10, 5) of the surface whose visible part is (12, 6)-(30, 20).
  HDC dc = gdi::Create_Surface_DC(&surface, POINT{10, 5}, RECT{12, 6, 30, 20});
  RECT everything{-100, -100, 100, 100};
  FillRect(dc, &everything, GetStockObject(BLACK_BRUSH));
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 50; ++x)
      EXPECT_EQ(surface.Get_Pixel(x, y), (x >= 12 && x < 30 && y >= 6 && y < 20) ? 0u : 0xFFFFFFu) << x << "," << y;

  // The DC's own clip, in its coordinates, narrows it further; SaveDC/RestoreDC bring it back.
  std::fill(surface.pixels.begin(), surface.pixels.end(), 0xFFFFFF);
  const int saved = SaveDC(dc);
  // Clip arguments are in DC coordinates. Adding the origin (10,5) gives surface (15,10)-(18,12),
  // a 3 × 2 area, hence 6 black pixels below. GetPixel outside the clip reports CLR_INVALID.
  IntersectClipRect(dc, 5, 5, 8, 7);  // surface (15, 10)-(18, 12)
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{5, 5, 8, 7}));
  FillRect(dc, &everything, GetStockObject(BLACK_BRUSH));
  int black = 0;
  for (uint32_t pixel : surface.pixels) black += pixel == 0;
  EXPECT_EQ(black, 6);
  EXPECT_EQ(surface.Get_Pixel(15, 10), 0u);
  EXPECT_EQ(GetPixel(dc, 20, 20), CLR_INVALID);
  // Restoring drops the extra clip. The box is then the visible rectangle less the origin: (12-10,
  // 6-5, 30-10, 20-5) = (2,1,20,15).
  RestoreDC(dc, saved);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, (RECT{2, 1, 20, 15}));

  // A region selected as clip; the viewport origin moves drawing but not the clip.
  HRGN region = CreateRectRgn(2, 1, 4, 3);
  // The clip stays in force after the region handle is deleted, as the SetPixel checks below show.
  SelectClipRgn(dc, region);
  DeleteObject(region);
  std::fill(surface.pixels.begin(), surface.pixels.end(), 0xFFFFFF);
  // The viewport origin adds (1,1). Logical (1,0) becomes device (2,1), then surface (12,6),
  // inside the region. Logical (3,3) becomes device (4,4), then surface (14,9), outside it.
  SetViewportOrgEx(dc, 1, 1, nullptr);
  SetPixel(dc, 1, 0, kBlack);  // device (2, 1): inside
  SetPixel(dc, 3, 3, kBlack);  // device (4, 4): outside
  EXPECT_EQ(surface.Get_Pixel(12, 6), 0u);
  EXPECT_EQ(surface.Get_Pixel(14, 9), 0xFFFFFFu);
  SelectClipRgn(dc, nullptr);
  GetClipBox(dc, &box);
  // The device box (2,1,20,15) is reported in logical coordinates by subtracting the viewport
  // origin (1,1).
  EXPECT_EQ(box, (RECT{1, 0, 19, 14}));  // logical coordinates under the viewport origin

  // This clip is given in surface coordinates. (0,0,50,40) less the origin (10,5) gives device
  // (-10,-5,40,35), and less the viewport (1,1) gives the logical box checked below.
  gdi::Set_Surface_DC_Clip(dc, RECT{0, 0, 50, 40});
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{-11, -6, 39, 34}));
  gdi::Delete_Surface_DC(dc);
}

// Shapes outline with the selected pen and fill with the brush; the right and bottom coordinates
// are exclusive, so the ink box equals the arguments.
TEST(Shapes, RectangleEllipsePolygon) {
  Canvas canvas;
  HBRUSH red = CreateSolidBrush(kRed);
  HGDIOBJ old_brush = SelectObject(canvas.dc, red);
  Rectangle(canvas.dc, 10, 10, 20, 16);
  EXPECT_EQ(canvas.At(10, 10), kBlack);
  EXPECT_EQ(canvas.At(19, 15), kBlack);
  EXPECT_EQ(canvas.At(20, 15), kWhite);
  EXPECT_EQ(canvas.At(11, 11), kRed);
  EXPECT_EQ(canvas.At(18, 14), kRed);
  EXPECT_EQ(canvas.Ink_Box(), (RECT{10, 10, 20, 16}));

  // Without a pen the interior stops one pixel short.
  Canvas bare;
  SelectObject(bare.dc, GetStockObject(BLACK_BRUSH));
  SelectObject(bare.dc, GetStockObject(NULL_PEN));
  Rectangle(bare.dc, 10, 10, 20, 16);
  EXPECT_EQ(bare.Ink_Box(), (RECT{10, 10, 19, 15}));

  Canvas round;
  SelectObject(round.dc, red);
  // The ellipse touches all four sides of its 21 × 11 box while the box's corners stay white.
  Ellipse(round.dc, 10, 10, 31, 21);
  EXPECT_EQ(round.Ink_Box(), (RECT{10, 10, 31, 21}));
  EXPECT_EQ(round.At(20, 15), kRed);
  EXPECT_EQ(round.At(10, 15), kBlack);
  EXPECT_EQ(round.At(10, 10), kWhite);  // corners of the box stay
  EXPECT_EQ(round.At(30, 20), kWhite);

  Canvas triangle;
  SelectObject(triangle.dc, red);
  const POINT points[] = {{10, 10}, {30, 10}, {10, 30}};
  Polygon(triangle.dc, points, 3);
  EXPECT_EQ(triangle.At(10, 10), kBlack);
  EXPECT_EQ(triangle.At(13, 13), kRed);
  // (25,25) lies beyond the hypotenuse x + y = 40 from (30,10) to (10,30), since 25 + 25 = 50.
  EXPECT_EQ(triangle.At(25, 25), kWhite);
  // The red brush is selected into three DCs; all three must let go before it can be deleted.
  SelectObject(triangle.dc, old_brush);
  SelectObject(round.dc, old_brush);
  SelectObject(canvas.dc, old_brush);
  EXPECT_TRUE(DeleteObject(red));
}

// Each edge type draws two one-pixel rings, outer and inner. Each ring has a top-left colour and a
// bottom-right colour, listed per case in the table. The bottom-right colour also owns the
// top-right and bottom-left corner pixels. BF_ADJUST shrinks the rectangle by both rings, so
// {10,10,20,22} becomes {12,12,18,20}.
TEST(Edges, RaisedSunkenEtchedBumpPixels) {
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  struct Case {
    UINT edge;
    COLORREF outer_top_left, outer_bottom_right, inner_top_left, inner_bottom_right;
  };
  const Case cases[] = {{EDGE_RAISED, light, dark, hi, shadow},
                        {EDGE_SUNKEN, shadow, hi, dark, light},
                        {EDGE_ETCHED, shadow, hi, hi, shadow},
                        {EDGE_BUMP, hi, shadow, shadow, hi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    // An odd background colour, so Ink_Box also counts edge pixels that are white or black.
    Canvas canvas(40, 40, RGB(1, 2, 3));
    RECT rect{10, 10, 20, 22};
    DrawEdge(canvas.dc, &rect, c.edge, BF_RECT | BF_ADJUST);
    EXPECT_EQ(rect, (RECT{12, 12, 18, 20}));
    EXPECT_EQ(canvas.At(10, 10), c.outer_top_left);
    EXPECT_EQ(canvas.At(18, 10), c.outer_top_left);
    EXPECT_EQ(canvas.At(19, 10), c.outer_bottom_right);  // top-right corner
    EXPECT_EQ(canvas.At(10, 21), c.outer_bottom_right);  // bottom-left corner
    EXPECT_EQ(canvas.At(19, 21), c.outer_bottom_right);
    EXPECT_EQ(canvas.At(11, 11), c.inner_top_left);
    EXPECT_EQ(canvas.At(18, 11), c.inner_bottom_right);
    EXPECT_EQ(canvas.At(18, 20), c.inner_bottom_right);
    EXPECT_EQ(canvas.At(12, 12), RGB(1, 2, 3));  // the middle is left alone
    EXPECT_EQ(canvas.Ink_Box(RGB(1, 2, 3)), (RECT{10, 10, 20, 22}));
  }
  // Only the sides asked for; BF_MIDDLE fills the rest with the button face.
  Canvas canvas(40, 40, RGB(1, 2, 3));
  RECT rect{10, 10, 20, 20};
  // Only the top side is drawn, so only the top moves, by two rows. BF_MIDDLE fills the rest, so
  // the ink still covers the whole rectangle.
  DrawEdge(canvas.dc, &rect, EDGE_RAISED, BF_TOP | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(rect, (RECT{10, 12, 20, 20}));
  EXPECT_EQ(canvas.At(10, 10), light);
  EXPECT_EQ(canvas.At(10, 11), hi);
  EXPECT_EQ(canvas.At(15, 15), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(canvas.Ink_Box(RGB(1, 2, 3)), (RECT{10, 10, 20, 20}));
}

TEST(Frames, FrameControlsDrawTheClassicParts) {
  const COLORREF bg = RGB(1, 2, 3);
  // Check boxes and radio buttons are centred, whatever the rectangle's size.
  Canvas canvas(60, 60, bg);
  RECT box{0, 0, 21, 21};
  EXPECT_TRUE(DrawFrameControl(canvas.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  // The check box is centred: a 13-pixel box in 21 pixels starts at (21 - 13) / 2 = 4.
  EXPECT_EQ(canvas.Ink_Box(bg), (RECT{4, 4, 17, 17}));
  EXPECT_EQ(canvas.At(4 + 3, 4 + 6), GetSysColor(COLOR_WINDOWTEXT));  // the mark
  EXPECT_EQ(canvas.At(4 + 3, 4 + 3), GetSysColor(COLOR_WINDOW));

  Canvas radio(60, 60, bg);
  RECT round{0, 0, 12, 12};
  // The radio button fills its 12 × 12 rectangle except the rounded corners. DFCS_INACTIVE draws
  // the dot in the shadow colour and the inside in the button face colour.
  DrawFrameControl(radio.dc, &round, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED | DFCS_INACTIVE);
  EXPECT_EQ(radio.Ink_Box(bg), (RECT{0, 0, 12, 12}));
  EXPECT_EQ(radio.At(0, 0), bg);  // round corners
  EXPECT_EQ(radio.At(5, 5), GetSysColor(COLOR_BTNSHADOW));  // the dot, grayed
  EXPECT_EQ(radio.At(3, 3), GetSysColor(COLOR_BTNFACE));    // the inside of a disabled button

  // A scroll arrow: a raised face with the triangle's tip toward its direction; pushed, the
  // face is flat and the glyph moves one pixel.
  for (bool pushed : {false, true}) {
    Canvas arrow(16, 16, bg);
    RECT r{0, 0, 16, 16};
    DrawFrameControl(arrow.dc, &r, DFC_SCROLL, DFCS_SCROLLUP | (pushed ? DFCS_PUSHED : 0));
    const RECT ink = arrow.Ink_Box(GetSysColor(COLOR_BTNFACE));
    // The border differs from the button face at both edges, so the ink measured against the face
    // covers the whole 16 × 16 square.
    EXPECT_EQ(ink, (RECT{0, 0, 16, 16}));
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const int shift = pushed ? 1 : 0;
    // The tip is one pixel at (8,6). The row three below spans x 5..11, which is 7 pixels. Pushed
    // moves both by (1,1) and turns the corner from highlight to shadow.
    EXPECT_EQ(arrow.At(8 + shift, 6 + shift), text);      // the tip
    EXPECT_NE(arrow.At(7 + shift, 6 + shift), text);
    EXPECT_EQ(arrow.At(8 + shift - 3, 9 + shift), text);  // the base, 7 wide
    EXPECT_EQ(arrow.At(0, 0), pushed ? GetSysColor(COLOR_BTNSHADOW) : GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  RECT r{0, 0, 10, 10};
  // An unknown control type and a null rectangle each return FALSE.
  EXPECT_FALSE(DrawFrameControl(canvas.dc, &r, 99, 0));
  EXPECT_FALSE(DrawFrameControl(canvas.dc, nullptr, DFC_BUTTON, 0));
}

// The focus frame and drag frames combine with the existing pixels so that drawing them a second
// time restores the picture exactly. The red stripe gives the checks a coloured background.
TEST(Frames, FocusAndDragFramesUndoThemselves) {
  Canvas canvas;
  HBRUSH red = CreateSolidBrush(kRed);
  RECT stripe{0, 0, 100, 30};
  FillRect(canvas.dc, &stripe, red);
  const std::vector<uint32_t> before = canvas.surface.pixels;
  RECT focus{5, 5, 40, 20};
  DrawFocusRect(canvas.dc, &focus);
  EXPECT_NE(canvas.surface.pixels, before);
  EXPECT_EQ(canvas.Ink_Box(), (RECT{0, 0, 100, 30}));
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += canvas.surface.pixels[i] != before[i];
  // The 35 × 15 frame has 35 + 35 + 13 + 13 = 96 border pixels, and the dotted pattern changes
  // half of them: 48.
  EXPECT_EQ(changed, (35 + 35 + 13 + 13) / 2);  // every other pixel of the frame
  DrawFocusRect(canvas.dc, &focus);
  EXPECT_EQ(canvas.surface.pixels, before);

  RECT first{10, 10, 50, 40}, second{20, 15, 60, 45};
  // The first call draws the first frame. The second erases it and draws the second frame. The
  // third call passes only a previous rectangle and erases that frame, leaving the original
  // pixels.
  DrawDragRect(canvas.dc, &first, SIZE{3, 3}, nullptr, SIZE{0, 0});
  DrawDragRect(canvas.dc, &second, SIZE{3, 3}, &first, SIZE{3, 3});
  // Pixels are stored row-major with width 100, so index 30 * 100 + 30 is pixel (30,30).
  EXPECT_EQ(canvas.At(30, 30), gdi::Colorref_From_Pixel(before[30 * 100 + 30]));  // interior untouched
  DrawDragRect(canvas.dc, nullptr, SIZE{0, 0}, &second, SIZE{3, 3});
  EXPECT_EQ(canvas.surface.pixels, before);

  // Inverting red FF0000 gives 00FFFF. PATINVERT with the red brush XORs that back to white.
  // PATCOPY paints the brush, and BLACKNESS ignores it.
  InvertRect(canvas.dc, &focus);
  EXPECT_EQ(canvas.At(5, 5), RGB(0, 255, 255));
  SelectObject(canvas.dc, red);
  PatBlt(canvas.dc, 5, 5, 35, 15, PATINVERT);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  PatBlt(canvas.dc, 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  PatBlt(canvas.dc, 0, 0, 2, 2, BLACKNESS);
  EXPECT_EQ(canvas.At(1, 1), kBlack);
  // The white brush goes back in before red is deleted.
  SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
}

TEST(Objects, SelectionAndDeletion) {
  Canvas canvas;
  HBRUSH brush = CreateSolidBrush(kRed);
  EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
  HGDIOBJ old = SelectObject(canvas.dc, brush);
  EXPECT_EQ(old, GetStockObject(WHITE_BRUSH));
  // Deleting fails while the brush is selected, and a second deletion fails because the handle is
  // gone. A deleted handle cannot be selected. Deleting a stock object reports success but leaves
  // it usable.
  EXPECT_FALSE(DeleteObject(brush));  // still selected
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
  SelectObject(canvas.dc, old);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_FALSE(DeleteObject(brush));  // gone
  EXPECT_EQ(SelectObject(canvas.dc, brush), nullptr);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));

  // RestoreDC brings back the objects selected when the state was saved.
  const int level = SaveDC(canvas.dc);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(canvas.dc, pen);
  SaveDC(canvas.dc);
  EXPECT_TRUE(RestoreDC(canvas.dc, level));
  EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(canvas.dc, -1));  // nothing saved any more
  EXPECT_TRUE(DeleteObject(pen));
}

// MulDiv rounds half away from zero: 8 × 96 / 72 = 10.67 gives 11, and ±1.5 gives ±2. (1 << 30) ×
// 4 overflows 32 bits, yet the result is exact, so the product is formed wider. A zero divisor
// returns -1. The DC reports 96 dpi and the surface width.
TEST(Numbers, MulDivAndDeviceCaps) {
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(-8, 96, 72), -11);
  EXPECT_EQ(MulDiv(3, 1, 2), 2);
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(1 << 30, 4, 8), 1 << 29);
  EXPECT_EQ(MulDiv(5, 5, 0), -1);
  Canvas canvas;
  EXPECT_EQ(GetDeviceCaps(canvas.dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(canvas.dc, HORZRES), 100);
}

}  // namespace
