// DrawFrameControl: the classic look of the standard controls' parts, built on DrawEdge and
// small glyphs drawn pixel by pixel in the system colours.

#include <algorithm>
#include <iterator>

#include "gdi/wingdi.h"

namespace {

void Fill(HDC dc, const RECT& r, int colour) {
  // The brush comes from GetSysColorBrush and is not deleted here.
  FillRect(dc, &r, GetSysColorBrush(colour));
}

// A glyph given as rows of characters, drawn at (x, y): each character names the system colour
// of its pixel ('.' or ' ' leaves the pixel alone).
template <size_t Rows>
void Draw_Glyph(HDC dc, int x, int y, const char* const (&rows)[Rows], COLORREF ink) {
  // Rows end at their terminating NUL, so they may differ in length. 'X' draws in the ink passed
  // in, and each other letter draws in its fixed system colour.
  for (size_t row = 0; row < Rows; ++row) {
    for (int col = 0; rows[row][col]; ++col) {
      int colour = -1;
      switch (rows[row][col]) {
        case 'S': colour = COLOR_BTNSHADOW; break;
        case 'D': colour = COLOR_3DDKSHADOW; break;
        case 'H': colour = COLOR_BTNHIGHLIGHT; break;
        case 'L': colour = COLOR_3DLIGHT; break;
        case 'W': colour = COLOR_WINDOW; break;
        case 'F': colour = COLOR_BTNFACE; break;
        case 'X': SetPixel(dc, x + col, y + static_cast<int>(row), ink); continue;
        default: continue;
      }
      SetPixel(dc, x + col, y + static_cast<int>(row), GetSysColor(colour));
    }
  }
}

constexpr const char* kCheckMark[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

constexpr const char* kRadioRing[] = {
    "    SSSS    ", "  SSDDDDSS  ", " SDDWWWWDDH ", " SDWWWWWWLH ", "SDWWWWWWWWLH", "SDWWWWWWWWLH",
    "SDWWWWWWWWLH", "SDWWWWWWWWLH", " SDWWWWWWLH ", " SLLWWWWLLH ", "  HHLLLLHH  ", "    HHHH    ",
};

constexpr const char* kRadioDot[] = {
    ".XX.",
    "XXXX",
    "XXXX",
    ".XX.",
};

constexpr const char* kCross[] = {
    "XX....XX", ".XX..XX.", "..XXXX..", "...XX...", "..XXXX..", ".XX..XX.", "XX....XX",
};

// A filled triangle pointing in `direction` (the DFCS_SCROLL* number), centred in r.
void Draw_Arrow(HDC dc, const RECT& r, UINT direction, COLORREF ink) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Depth is a third of the shorter side, rounded, and at least 2: a 16x16 rect gives 5 rows, the
  // widest being 9 pixels.
  const int depth = std::max(2, (std::min(w, h) + 1) / 3);  // rows of the triangle
  const bool vertical = direction == DFCS_SCROLLUP || direction == DFCS_SCROLLDOWN;
  // The rows span depth around the centre, and the tip row lies toward the named direction.
  const int cx = r.left + w / 2, cy = r.top + h / 2;
  HBRUSH brush = CreateSolidBrush(ink);
  for (int i = 0; i < depth; ++i) {
    // Row i from the tip: 2i+1 pixels wide.
    RECT line;
    if (vertical) {
      const int top = cy - depth / 2;
      const int y = direction == DFCS_SCROLLUP ? top + i : top + depth - 1 - i;
      line = RECT{cx - i, y, cx + i + 1, y + 1};
    } else {
      const int left = cx - depth / 2;
      const int x = direction == DFCS_SCROLLLEFT ? left + i : left + depth - 1 - i;
      line = RECT{x, cy - i, x + 1, cy + i + 1};
    }
    FillRect(dc, &line, brush);
  }
  // A new brush is made on each call and deleted once all rows are filled.
  DeleteObject(brush);
}

RECT Centred(const RECT& r, int size) {
  // Integer halving puts odd slack on the right and bottom: a 20-wide rect with size 13 starts 3
  // in and leaves 4.
  const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
  return RECT{x, y, x + size, y + size};
}

// Push buttons and the faces of scroll arrows and caption buttons; returns the inside.
RECT Draw_Button_Face(HDC dc, const RECT& r, UINT state) {
  RECT inside = r;
  // Flat buttons draw only a thin edge when pushed, checked or hot, and otherwise just the face;
  // the other branches draw two-pixel edges. BF_ADJUST shrinks inside past the edge, so the caller
  // gets the area left for content.
  if (state & DFCS_FLAT) {
    if (state & (DFCS_PUSHED | DFCS_CHECKED))
      DrawEdge(dc, &inside, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MIDDLE);
    else if (state & DFCS_HOT)
      DrawEdge(dc, &inside, BDR_RAISEDINNER, BF_RECT | BF_ADJUST | BF_MIDDLE);
    else
      Fill(dc, inside, COLOR_BTNFACE);
  } else if (state & DFCS_PUSHED) {
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_FLAT);
  } else if (state & DFCS_CHECKED) {
    // Without BF_MIDDLE, the sunken edge leaves the inside unfilled, so it is filled with the
    // light 3D colour next.
    DrawEdge(dc, &inside, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Fill(dc, inside, COLOR_3DLIGHT);
  } else {
    DrawEdge(dc, &inside, EDGE_RAISED, BF_RECT | BF_ADJUST | BF_MIDDLE | BF_SOFT);
  }
  return inside;
}

void Draw_Check_Box(HDC dc, const RECT& r, UINT state) {
  RECT box = Centred(r, 13);
  const bool inactive = state & DFCS_INACTIVE;
  // A checked three-state box draws in its third state: a face-coloured inside and a
  // shadow-coloured mark.
  const bool third = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Fill(dc, box, (state & DFCS_PUSHED) || inactive || third ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED)
    Draw_Glyph(dc, box.left + 1, box.top + 1, kCheckMark,
               GetSysColor(inactive || third ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
}

void Draw_Radio(HDC dc, const RECT& r, UINT state) {
  const RECT box = Centred(r, 12);
  const bool inactive = state & DFCS_INACTIVE;
  // Ink 0 goes unused, as the ring table has no 'X' pixels.
  Draw_Glyph(dc, box.left, box.top, kRadioRing, 0);
  // Pushed or inactive radios repaint the ring's window-coloured pixels in the face colour,
  // walking the same table.
  if ((state & DFCS_PUSHED) || inactive) {
    // The inside in the face colour: every window-coloured pixel of the ring's inside.
    for (size_t row = 0; row < std::size(kRadioRing); ++row)
      for (int col = 0; kRadioRing[row][col]; ++col)
        if (kRadioRing[row][col] == 'W')
          SetPixel(dc, box.left + col, box.top + static_cast<int>(row), GetSysColor(COLOR_BTNFACE));
  }
  if (state & DFCS_CHECKED)
    Draw_Glyph(dc, box.left + 4, box.top + 4, kRadioDot, GetSysColor(inactive ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT));
}

// A glyph in the disabled look: highlight one pixel down and right, shadow over it.
void Draw_Arrow_State(HDC dc, const RECT& inside, UINT direction, UINT state) {
  RECT r = inside;
  // Pushed arrows shift one pixel down and right. Disabled ones draw the highlight copy first, so
  // the shadow copy lands over it.
  if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
  if (state & DFCS_INACTIVE) {
    RECT lit = r;
    OffsetRect(&lit, 1, 1);
    Draw_Arrow(dc, lit, direction, GetSysColor(COLOR_BTNHIGHLIGHT));
    Draw_Arrow(dc, r, direction, GetSysColor(COLOR_BTNSHADOW));
  } else {
    Draw_Arrow(dc, r, direction, GetSysColor(COLOR_BTNTEXT));
  }
}

}  // namespace

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state) {
  if (!dc || !rect) return FALSE;
  const RECT r = *rect;
  switch (kind) {
    case DFC_BUTTON:
      if (state & DFCS_BUTTONPUSH) {
        const RECT inside = Draw_Button_Face(dc, r, state);
        // Only push buttons report their inside through DFCS_ADJUSTRECT; radios and check boxes
        // leave rect as given.
        if (state & DFCS_ADJUSTRECT) *rect = inside;
      } else if (state & DFCS_BUTTONRADIO) {
        Draw_Radio(dc, r, state);
      } else {
        // Any button state without the push or radio flag is drawn as a check box.
        Draw_Check_Box(dc, r, state);
      }
      return TRUE;
    case DFC_SCROLL: {
      // The low byte selects the part; the bits above it are state flags.
      const UINT part = state & 0xFF;
      if (part == DFCS_SCROLLSIZEGRIP) {
        Fill(dc, r, COLOR_BTNFACE);
        for (int i = 0; i < 3; ++i) {
          // Three diagonal pairs, at 3, 7 and 11 pixels from the bottom-right corner; each pair is
          // a highlight line with a shadow line one pixel to its right.
          const int d = 4 * i + 3;
          for (int k = 0; k < 2; ++k) {
            const int colour = k == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW;
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, r.right - d - 1 + k, r.bottom, nullptr);
            LineTo(dc, r.right + k, r.bottom - d - 1);
            SelectObject(dc, old);
            DeleteObject(pen);
          }
        }
        return TRUE;
      }
      // Only parts 0 to 3 and the combo box part pass; the combo box draws a downward arrow, and
      // anything else returns FALSE without drawing.
      if (part > DFCS_SCROLLCOMBOBOX || part == 4) return FALSE;
      const UINT direction = part == DFCS_SCROLLCOMBOBOX ? DFCS_SCROLLDOWN : part;
      // DFCS_CHECKED is dropped, so scroll arrows never take the checked look.
      const RECT inside = Draw_Button_Face(dc, r, state & ~DFCS_CHECKED);
      Draw_Arrow_State(dc, inside, direction, state);
      return TRUE;
    }
    case DFC_CAPTION: {
      // Only the close button is drawn; other caption parts return FALSE.
      if ((state & 0xFF) != DFCS_CAPTIONCLOSE) return FALSE;
      const RECT inside = Draw_Button_Face(dc, r, state);
      RECT cross = Centred(inside, 8);
      if (state & DFCS_PUSHED) OffsetRect(&cross, 1, 1);
      Draw_Glyph(dc, cross.left, cross.top, kCross,
                 GetSysColor((state & DFCS_INACTIVE) ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
      return TRUE;
    }
    case DFC_MENU: {
      // Menu glyphs use whatever text colour the caller selected into the DC rather than a system
      // colour.
      const COLORREF ink = GetTextColor(dc);
      switch (state & 0xFF) {
        case DFCS_MENUARROW: Draw_Arrow(dc, r, DFCS_SCROLLRIGHT, ink); return TRUE;
        case DFCS_MENUCHECK: {
          const RECT box = Centred(r, 7);
          Draw_Glyph(dc, box.left, box.top, kCheckMark, ink);
          return TRUE;
        }
        case DFCS_MENUBULLET: {
          const RECT box = Centred(r, 4);
          Draw_Glyph(dc, box.left, box.top, kRadioDot, ink);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    default: return FALSE;
  }
}
