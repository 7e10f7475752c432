// The screen and its metrics: system metrics, the desktop, top-level surfaces and the screen
// composed from them.

#include <algorithm>

#include "gdi/wingdi.h"
#include "internal.h"

namespace win::detail {

gdi::Surface Compose_Screen() {
  gdi::Surface screen = St().desktop_surface;
  for (auto it = St().top_levels.rbegin(); it != St().top_levels.rend(); ++it) {
    Window* w = Find(*it);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE)) continue;
    const gdi::Surface& from = *Ensure_Surface(w);
    for (int row = std::max(0, -w->rect.top); row < from.height && w->rect.top + row < screen.height; ++row) {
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

int GetSystemMetrics(int index) {
  int width, height;
  {
    Lock lock(St().mutex);
    width = St().screen_width;
    height = St().screen_height;
  }
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return height;
    case SM_CYFULLSCREEN:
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
      return width + 8;
    case SM_CYMAXIMIZED:
      return height + 8;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
      return 13;
    default:
      return 0;
  }
}

namespace win {

void Set_Screen_Size(int width, int height) {
  Lock lock(St().mutex);
  St().screen_width = width;
  St().screen_height = height;
  St().desktop_surface = gdi::Surface(width, height, gdi::Pixel_From_Colorref(GetSysColor(COLOR_BACKGROUND)));
}

gdi::Surface* Desktop_Surface() {
  Lock lock(St().mutex);
  return &St().desktop_surface;
}

gdi::Surface Capture_Screen() {
  Lock lock(St().mutex);
  return St().locked == Desktop_Handle() ? St().locked_screen : Compose_Screen();
}

COLORREF Screen_Pixel(POINT screen) {
  Lock lock(St().mutex);
  if (St().locked == Desktop_Handle()) {
    const gdi::Surface& frozen = St().locked_screen;
    if (screen.x < 0 || screen.y < 0 || screen.x >= frozen.width || screen.y >= frozen.height) return 0;
    return gdi::Colorref_From_Pixel(frozen.Get_Pixel(screen.x, screen.y));
  }
  for (HWND top : St().top_levels) {
    Window* w = Find(top);
    if (!Is_Visible_Chain(w) || (w->style & WS_MINIMIZE) || !PtInRect(&w->rect, screen)) continue;
    return gdi::Colorref_From_Pixel(Ensure_Surface(w)->Get_Pixel(screen.x - w->rect.left, screen.y - w->rect.top));
  }
  const gdi::Surface& desktop = St().desktop_surface;
  if (screen.x < 0 || screen.y < 0 || screen.x >= desktop.width || screen.y >= desktop.height) return 0;
  return gdi::Colorref_From_Pixel(desktop.Get_Pixel(screen.x, screen.y));
}

gdi::Surface* Window_Surface(HWND top_level) {
  Lock lock(St().mutex);
  Window* w = Find(top_level);
  if (!w || w->parent) return nullptr;
  return Ensure_Surface(w);
}

}  // namespace win
