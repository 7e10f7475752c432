/*
 * Holds one process-wide palette of system colours and brushes, read at static initialisation and
 * replaced whole by Refresh_Palette under a mutex, and draws the classic parts through
 * DrawFrameControl, FrameRect and DrawText. The drawing functions read colours through Colours()
 * at each call, so a refresh shows at the next paint. Push_Button returns the content area that
 * its caller draws text or images into, and Label draws that text, embossed when disabled.
 */
#include "classic.h"

#include <mutex>

namespace controls::classic {

namespace {

// The brushes come from GetSysColorBrush, so the palette holds them without creating or deleting
// any.
Palette Read_Palette() {
  Palette p{};
  p.face = GetSysColor(COLOR_BTNFACE);
  p.shadow = GetSysColor(COLOR_BTNSHADOW);
  p.dark_shadow = GetSysColor(COLOR_3DDKSHADOW);
  p.light = GetSysColor(COLOR_3DLIGHT);
  p.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  p.text = GetSysColor(COLOR_BTNTEXT);
  p.gray_text = GetSysColor(COLOR_GRAYTEXT);
  p.window = GetSysColor(COLOR_WINDOW);
  p.window_text = GetSysColor(COLOR_WINDOWTEXT);
  p.selection = GetSysColor(COLOR_HIGHLIGHT);
  p.selection_text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  p.info = GetSysColor(COLOR_INFOBK);
  p.info_text = GetSysColor(COLOR_INFOTEXT);
  p.face_brush = GetSysColorBrush(COLOR_BTNFACE);
  p.window_brush = GetSysColorBrush(COLOR_WINDOW);
  p.selection_brush = GetSysColorBrush(COLOR_HIGHLIGHT);
  p.info_brush = GetSysColorBrush(COLOR_INFOBK);
  p.shadow_brush = GetSysColorBrush(COLOR_BTNSHADOW);
  return p;
}

// Controls of every thread read the palette; a refresh replaces it whole.
std::mutex g_mutex;
Palette g_palette = Read_Palette();

}  // namespace

const Palette& Colours() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_palette;
}

void Refresh_Palette() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_palette = Read_Palette();
}

// Example for a default, pressed button over {0,0,75,23}: the dark frame leaves {1,1,74,22}, the
// shadow frame {2,2,73,21}, and the one-pixel shift returns {3,3,74,22}, so the content moves down
// and right as if pushed.
RECT Push_Button(HDC dc, const RECT& r, const Button_Look& look) {
  RECT face = r;
  if (look.is_default && !look.flat) {
    // The default button's dark frame; pressed, it is drawn flat inside the frame.
    FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&face, -1, -1);
    if (look.pressed) {
      FrameRect(dc, &face, Colours().shadow_brush);
      InflateRect(&face, -1, -1);
      FillRect(dc, &face, Colours().face_brush);
      OffsetRect(&face, 1, 1);
      return face;
    }
  }
  // DFCS_ADJUSTRECT makes DrawFrameControl shrink `face` to the inside of the frame it drew, and
  // that becomes the returned content area.
  UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
  if (look.pressed) state |= DFCS_PUSHED;
  if (look.checked) state |= DFCS_CHECKED;
  if (look.flat) state |= DFCS_FLAT;
  if (look.hot) state |= DFCS_HOT;
  if (look.disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &face, DFC_BUTTON, state);
  if (look.pressed || look.checked) OffsetRect(&face, 1, 1);
  return face;
}

void Check_Box(HDC dc, const RECT& box, int check, bool pressed, bool disabled) {
  RECT r = box;
  UINT state = DFCS_BUTTONCHECK;
  // Indeterminate adds DFCS_BUTTON3STATE to a checked box; any value other than 1 or 2 draws the
  // box unchecked.
  if (check == 2) state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (check == 1) state |= DFCS_CHECKED;
  if (pressed) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &r, DFC_BUTTON, state);
}

void Radio(HDC dc, const RECT& box, bool checked, bool pressed, bool disabled) {
  RECT r = box;
  UINT state = DFCS_BUTTONRADIO;
  if (checked) state |= DFCS_CHECKED;
  if (pressed) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &r, DFC_BUTTON, state);
}

void Arrow_Button(HDC dc, const RECT& r, Arrow arrow, bool pressed, bool disabled) {
  // Indexed by the Arrow value, so this order must match kUp, kDown, kLeft, kRight.
  static constexpr UINT kParts[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
  RECT box = r;
  UINT state = kParts[static_cast<int>(arrow)];
  if (pressed) state |= DFCS_PUSHED;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &box, DFC_SCROLL, state);
}

void Focus(HDC dc, const RECT& r) {
  DrawFocusRect(dc, &r);
}

int Label(HDC dc, const std::string& text, RECT r, UINT format, bool disabled) {
  // Transparent so that the second, shadow pass does not paint over the highlight pass; the old
  // mode is restored before returning.
  const int mode = SetBkMode(dc, TRANSPARENT);
  int height;
  if (!disabled) {
    height = DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  } else {
    // The embossed look: the text in the highlight colour one pixel down and right, then in
    // the shadow colour over it.
    const COLORREF old = SetTextColor(dc, Colours().highlight);
    RECT lit = r;
    OffsetRect(&lit, 1, 1);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &lit, format);
    SetTextColor(dc, Colours().shadow);
    height = DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, old);
  }
  SetBkMode(dc, mode);
  return height;
}

}  // namespace controls::classic
