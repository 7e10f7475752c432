#pragma once
// The classic look that every control draws with: one palette of system colours and brushes
// (refreshed when the system colours change), and the parts controls share: push buttons,
// check boxes, radio buttons, arrow buttons, focus frames and labels.

#include <string>

#include "gdi/wingdi.h"

namespace controls::classic {

struct Palette {
  COLORREF face, shadow, dark_shadow, light, highlight;  // the 3D colours
  COLORREF text, gray_text;                               // button text, disabled text
  COLORREF window, window_text;                           // edit and list colours
  COLORREF selection, selection_text;                     // selected items
  COLORREF info, info_text;                               // tooltips
  HBRUSH face_brush, window_brush, selection_brush, info_brush, shadow_brush;
};

// The palette as of the last refresh (the first use reads it).
const Palette& Colours();
// Reads the system colours again; controls call it on WM_SYSCOLORCHANGE.
void Refresh_Palette();

struct Button_Look {
  bool pressed = false;
  bool checked = false;    // a push-like check box that is checked
  bool is_default = false;  // the dark frame of the default button
  bool focused = false;
  bool disabled = false;
  bool flat = false;
  bool hot = false;  // flat buttons under the pointer
};
// Draws the frame and face of a push button over `r`; returns the area left for its content.
RECT Push_Button(HDC dc, const RECT& r, const Button_Look& look);
// A 13 x 13 check box centred in `box`: check 0, 1 or 2 (indeterminate).
void Check_Box(HDC dc, const RECT& box, int check, bool pressed, bool disabled);
// A 12 x 12 radio button centred in `box`.
void Radio(HDC dc, const RECT& box, bool checked, bool pressed, bool disabled);
enum class Arrow { kUp, kDown, kLeft, kRight };
void Arrow_Button(HDC dc, const RECT& r, Arrow arrow, bool pressed, bool disabled);
// The dotted focus frame (drawn by inverting).
void Focus(HDC dc, const RECT& r);
// Text through DrawText in the DC's font and text colour, embossed when disabled; `format`
// takes DT_* flags. Returns the height drawn.
int Label(HDC dc, const std::string& text, RECT r, UINT format, bool disabled);

}  // namespace controls::classic
