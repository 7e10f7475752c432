/*
 * Runs the demo application on the headless presenter and checks it end to end: the tiles' first
 * colours, a click that changes only the tile it hits, three timer ticks in 3.5 seconds, text
 * drawn in the label, a 320×200 PNG of the frame equal to its capture, and a WM_CLOSE that
 * destroys the children and posts WM_QUIT.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../examples/demo_app.h"
#include "gdi/png.h"
#include "gdi/wingdi.h"
#include "present/headless.h"

namespace {

TEST(DemoTest, ChildWindowsPaintHandleClicksAndATimerAndTheWindowSavesAsPng) {
  present::Headless screen;
  demo::Demo d = demo::Create_Demo();
  screen.Run_Until_Idle();
  auto tile_pixel = [&](int i) { return present::Headless::Client_Pixel(d.tiles[i], POINT{8, 8}); };
  EXPECT_EQ(tile_pixel(0), RGB(200, 40, 40));
  EXPECT_EQ(tile_pixel(1), RGB(40, 160, 40));

  // Converts a point inside tile 1 to screen coordinates, which is what Click expects.
  screen.Click(present::Headless::Screen_Point(d.tiles[1], POINT{45, 45}));
  EXPECT_EQ(demo::Tile_Colour_Index(d.tiles[1]), 1);
  EXPECT_EQ(tile_pixel(1), RGB(200, 250, 200));
  EXPECT_EQ(tile_pixel(0), RGB(200, 40, 40));  // only the clicked tile changed

  screen.Advance_Clock(3500);
  EXPECT_EQ(demo::Ticks(d.clock), 3);

  // The label's text is drawn: some pixels in it are darker than the face colour.
  gdi::Surface label = present::Headless::Capture_Window(d.clock);
  int dark = 0;
  // The low byte is the blue channel; a pixel counts as dark when it is below 0x60.
  for (uint32_t p : label.pixels) dark += (p & 0xFF) < 0x60;
  EXPECT_GT(dark, 10);

  std::string path = (std::filesystem::path(testing::TempDir()) / "demo.png").string();
  ASSERT_TRUE(present::Headless::Save_Png(d.frame, path));
  gdi::Surface saved;
  ASSERT_TRUE(gdi::Load_Png(path, &saved));
  EXPECT_EQ(saved.width, 320);
  EXPECT_EQ(saved.height, 200);
  EXPECT_EQ(saved.pixels, present::Headless::Capture_Window(d.frame).pixels);
  std::filesystem::remove(path);

  SendMessage(d.frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(d.tiles[0]));
  MSG msg;
  // Closing the frame leaves WM_QUIT as the next queued message.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
}

}  // namespace
