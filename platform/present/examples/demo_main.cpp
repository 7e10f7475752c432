// Runs the demonstration headless: clicks the second tile, lets three seconds pass and saves
// the window as a PNG file (the first argument, "demo.png" by default).

#include <cstdio>

#include "demo_app.h"
#include "present/headless.h"

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "demo.png";
  present::Headless screen;
  demo::Demo d = demo::Create_Demo();
  screen.Run_Until_Idle();
  screen.Click(present::Headless::Screen_Point(d.tiles[1], POINT{45, 45}));
  screen.Advance_Clock(3000);
  if (!present::Headless::Save_Png(d.frame, path)) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return 1;
  }
  std::printf("%s: %d ticks, tile 2 %s\n", path, demo::Ticks(d.clock),
              demo::Tile_Colour_Index(d.tiles[1]) ? "toggled" : "unchanged");
  return 0;
}
