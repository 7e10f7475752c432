// Full repaint of an 800 x 600 window: background fill and 200 lines of text in two fonts,
// as a word list or a page of contexts repaints, drawn into a memory bitmap and copied to the
// window's surface. Prints frames per second (the first frame, which renders the glyphs, is
// measured on its own).

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "gdi/wingdi.h"
#include "text_lines.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kLines = 200;

}  // namespace

int main() {
  gdi::Surface window(kWidth, kHeight);
  HDC window_dc = gdi::Create_Surface_DC(&window, POINT{0, 0}, RECT{0, 0, kWidth, kHeight});
  HDC memory = CreateCompatibleDC(window_dc);
  HBITMAP buffer = CreateCompatibleBitmap(window_dc, kWidth, kHeight);
  HGDIOBJ old_bitmap = SelectObject(memory, buffer);
  HFONT normal = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HBRUSH background = CreateSolidBrush(RGB(255, 255, 240));
  const std::vector<std::string> lines = Make_Lines(kLines);

  const auto paint = [&] {
    RECT client{0, 0, kWidth, kHeight};
    FillRect(memory, &client, background);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 0, 64));
    HGDIOBJ old_font = SelectObject(memory, normal);
    TEXTMETRIC tm{};
    GetTextMetrics(memory, &tm);
    // 200 lines in two columns of 100, every tenth in bold.
    for (int i = 0; i < kLines; ++i) {
      const int column = i / 100, row = i % 100;
      SelectObject(memory, i % 10 == 0 ? bold : normal);
      RECT rect{4 + column * (kWidth / 2), row * kHeight / 100, (column + 1) * (kWidth / 2) - 4, kHeight};
      DrawText(memory, lines[static_cast<size_t>(i)].c_str(), -1, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(memory, old_font);
    BitBlt(window_dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
  };

  using Clock = std::chrono::steady_clock;
  const auto first_start = Clock::now();
  paint();
  const double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - first_start).count();

  int frames = 0;
  const auto start = Clock::now();
  double seconds = 0;
  while (seconds < 2.0 || frames < 10) {
    paint();
    ++frames;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("repaint 800x600, %d lines of text + background fill\n", kLines);
  std::printf("  first frame (glyphs rendered): %.2f ms\n", first_ms);
  std::printf("  frames: %d in %.2f s = %.1f frames per second (%.2f ms per frame)\n", frames, seconds,
              frames / seconds, 1000.0 * seconds / frames);

  SelectObject(memory, old_bitmap);
  DeleteObject(buffer);
  DeleteDC(memory);
  DeleteObject(normal);
  DeleteObject(bold);
  DeleteObject(background);
  gdi::Delete_Surface_DC(window_dc);
  return 0;
}
