// The screen and its metrics: system metrics, the desktop, top-level surfaces and the screen
// composed from them.

#include <algorithm>
#include <optional>

#include "gdi/wingdi.h"
#include "internal.h"

namespace win::detail {

// Builds what the screen shows for the calling thread: the desktop surface, with the surfaces of
// that thread's visible, non-minimized top-level windows copied over it and clipped to the screen.
// Each top-level window owns one pixel surface, made on first use by Ensure_Surface and later
// resized in place so its top-left pixels are kept. Capture_Screen and Screen_Pixel both hold the
// state mutex, and while the screen is locked to the desktop handle they answer from the frozen
// locked_screen instead of the live view. The screen size, kept under With_Screen, sets the
// desktop surface and the screen-dependent answers of GetSystemMetrics.
gdi::Surface Compose_Screen() {
  gdi::Surface screen = With_Screen([](Screen& s) { return s.desktop; });
  auto me = Current_Queue();
  // The list is walked from its back, so windows near its front are copied last and end up on top;
  // Screen_Pixel walks it from the front to get the same stacking.
  for (auto it = St().top_levels.rbegin(); it != St().top_levels.rend(); ++it) {
    Window* w = Find(*it);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE) || w->queue != me) continue;
    const gdi::Surface& from = *Ensure_Surface(w);
    // Rows above the screen are skipped and the loop stops at its bottom edge: a window with
    // rect.top of -5 starts copying at its row 5.
    for (int row = std::max(0, -w->rect.top); row < from.height && w->rect.top + row < screen.height; ++row) {
      // Columns are clipped the same way: left -3, width 10 and a screen 800 wide give columns 3
      // to 10; a window lying wholly off one side gives first >= last.
      int first = std::max(0, -w->rect.left), last = std::min(from.width, screen.width - w->rect.left);
      if (first >= last) continue;
      std::copy(
          from.pixels.begin() + static_cast<ptrdiff_t>(row) * from.width + first,
          from.pixels.begin() + static_cast<ptrdiff_t>(row) * from.width + last,
          screen.pixels.begin() + static_cast<ptrdiff_t>(w->rect.top + row) * screen.width + w->rect.left + first);
    }
  }
  return screen;
}


// New surfaces start white. A resize keeps the overlapping top-left block of the old pixels and
// leaves newly exposed pixels white.
gdi::Surface* Ensure_Surface(Window* top) {
  int width = Width(top->rect), height = Height(top->rect);
  if (!top->surface) {
    top->surface = std::make_unique<gdi::Surface>(width, height, 0xFFFFFF);
  } else if (top->surface->width != width || top->surface->height != height) {
    // Resized in place: device contexts keep pointing at the same surface object.
    gdi::Surface resized(width, height, 0xFFFFFF);
    for (int y = 0; y < std::min(height, top->surface->height); ++y) {
      std::copy_n(top->surface->pixels.begin() + static_cast<ptrdiff_t>(y) * top->surface->width,
                  std::min(width, top->surface->width), resized.pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    *top->surface = std::move(resized);
  }
  return top->surface.get();
}


}  // namespace win::detail

using namespace win::detail;

BOOL win::detail::Screen_Rect(RECT* rect) {
  return With_Screen([&](Screen& screen) { return SetRect(rect, 0, 0, screen.width, screen.height); });
}

int GetSystemMetrics(int index) {
  int width, height;
  With_Screen([&](Screen& screen) {
    width = screen.width;
    height = screen.height;
  });
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return height;
    case SM_CYFULLSCREEN:
      // The full-screen height leaves out one caption of 19, the same value SM_CYCAPTION gives.
      return height - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYCAPTION:
      return 19;  // 18 of caption bar and the line under it
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CMONITORS:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
      return 18;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
      return 12;
    case SM_CYSMSIZE:
      return 14;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_CMOUSEBUTTONS:
      return 3;
    case SM_CXMAXIMIZED:
      // This is 8 more than the screen, twice the frame size of 4: a width of 800 gives 808.
      return width + 8;
    case SM_CYMAXIMIZED:
      return height + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    default:
      // Indexes not listed here, including unknown ones, give 0.
      return 0;
  }
}

namespace win {

void Set_Screen_Size(int width, int height) {
  // The background colour is read before the screen is entered. Earlier desktop pixels are
  // discarded, not rescaled.
  uint32_t background = gdi::Pixel_From_Colorref(GetSysColor(COLOR_BACKGROUND));
  With_Screen([&](Screen& screen) {
    screen.width = width;
    screen.height = height;
    screen.desktop = gdi::Surface(width, height, background);
  });
}

gdi::Surface* Desktop_Surface() {
  return With_Screen([](Screen& screen) { return &screen.desktop; });
}

gdi::Surface Capture_Screen() {
  Lock lock(St().mutex);
  std::optional<gdi::Surface> frozen = With_Screen([](Screen& screen) -> std::optional<gdi::Surface> {
    // The frozen screen is copied out; otherwise the windows are composed live under the mutex
    // already held here.
    if (screen.locked == Desktop_Handle()) return screen.locked_screen;
    return std::nullopt;
  });
  return frozen ? *frozen : Compose_Screen();
}

COLORREF Screen_Pixel(POINT point) {
  Lock lock(St().mutex);
  auto me = Current_Queue();
  bool frozen = With_Screen([](Screen& screen) { return screen.locked == Desktop_Handle(); });
  // While frozen, the loop runs over an empty list, so only the frozen pixels are read; otherwise
  // the first window in list order that contains the point wins.
  for (HWND top : frozen ? std::vector<HWND>() : St().top_levels) {
    Window* w = Find(top);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE) || !PtInRect(&w->rect, point) || w->queue != me) continue;
    return gdi::Colorref_From_Pixel(Ensure_Surface(w)->Get_Pixel(point.x - w->rect.left, point.y - w->rect.top));
  }
  return With_Screen([&](Screen& screen) -> COLORREF {
    const gdi::Surface& under = screen.locked == Desktop_Handle() ? screen.locked_screen : screen.desktop;
    // Points off the screen read as 0.
    if (point.x < 0 || point.y < 0 || point.x >= under.width || point.y >= under.height) return 0;
    return gdi::Colorref_From_Pixel(under.Get_Pixel(point.x, point.y));
  });
}

gdi::Surface* Window_Surface(HWND top_level) {
  Lock lock(St().mutex);
  Window* w = Find(top_level);
  // Only top-level windows of the calling thread's queue get a surface; any other window gives
  // nullptr.
  if (!w || w->parent || w->queue != Current_Queue()) return nullptr;
  return Ensure_Surface(w);
}

}  // namespace win
