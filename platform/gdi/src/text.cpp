// Text: measuring, drawing, laying out in rectangles, and disabled text. Measuring and drawing
// use the same whole-pixel advances, so a text's extent is exactly where its cells are drawn.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "raster.h"

namespace gdi::detail {
namespace {

// Null text gives an empty view; a negative count means the text runs to its terminating NUL,
// otherwise exactly count bytes are taken.
std::string_view View(const char* text, int count) {
  if (!text) return {};
  return count < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(count));
}

// Indexes advances by unsigned byte, so characters above 0x7F never give a negative index.
int Width_Of(const RealizedFont& font, std::string_view text) {
  int width = 0;
  for (char c : text) width += font.advances[static_cast<uint8_t>(c)];
  return width;
}

// Mixes src over dst per channel as d + (s - d) * coverage / 255, adding ±127 so the division
// rounds to nearest rather than truncating; the top byte comes out 0. E.g. d 0, s 255, coverage
// 128: (32640 + 127) / 255 = 128. Full coverage returns src whole.
uint32_t Blend(uint32_t dst, uint32_t src, unsigned coverage) {
  if (coverage >= 255) return src;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((dst >> shift) & 0xFF), s = static_cast<int>((src >> shift) & 0xFF);
    const int value = d + ((s - d) * static_cast<int>(coverage) + (s > d ? 127 : -127)) / 255;
    result |= static_cast<uint32_t>(value) << shift;
  }
  return result;
}

// The glyph box starts glyph.left right of the pen and glyph.top above the baseline, and its rows
// and columns are cut to clip. Clip must lie within the surface, as pixels are written without
// Target::Visible. E.g. box top 7, clip.top 10 starts at glyph row 3.
void Blend_Glyph(const Target& target, const RECT& clip, int x, int baseline, const Glyph& glyph, uint32_t color) {
  const int left = x + glyph.left, top = baseline - glyph.top;
  const int row_from = std::max(0, static_cast<int>(clip.top) - top);
  const int row_to = std::min(glyph.height, static_cast<int>(clip.bottom) - top);
  const int col_from = std::max(0, static_cast<int>(clip.left) - left);
  const int col_to = std::min(glyph.width, static_cast<int>(clip.right) - left);
  for (int row = row_from; row < row_to; ++row) {
    uint32_t* pixels = target.Row(top + row) + left;
    const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
    for (int col = col_from; col < col_to; ++col)
      if (coverage[col]) pixels[col] = Blend(pixels[col], color, coverage[col]);
  }
}

// dx, when set, must hold one advance per character of text.
struct TextRun {
  std::string_view text;
  const int* dx = nullptr;                        // advances, or the font's when null
  const std::vector<bool>* underlined = nullptr;  // characters underlined as mnemonics
  // False skips the glyphs and the font's underline and strike-out, leaving only the mnemonic
  // underlines.
  bool draw_text = true;
};

// Draws a run with its top-left cell corner at the surface point (x, top), within clip
// (surface coordinates); fills the cells with the background colour when opaque.
void Draw_Run(const DC& dc, const Target& target, RECT clip, int x, int top, const TextRun& run, bool opaque) {
  if (!IntersectRect(&clip, &clip, &target.clip)) return;
  const RealizedFont& font = Font_Of(dc);
  // The run's total advance, with dx replacing the font's advances; it sizes the opaque background
  // box.
  int width = 0;
  for (size_t i = 0; i < run.text.size(); ++i)
    width += run.dx ? run.dx[i] : font.advances[static_cast<uint8_t>(run.text[i])];
  // Fills go through this copy so they respect the call's clip as well as the DC's; glyphs get the
  // same clip passed explicitly.
  const Target clipped{target.surface, clip, target.dx, target.dy};
  if (opaque)
    Fill_Rect(clipped, RECT{x, top, x + width, top + font.Height()}, Pixel_From_Colorref(dc.state.bk_color),
              R2_COPYPEN);
  const uint32_t color = Pixel_From_Colorref(dc.state.text_color);
  const int baseline = top + font.ascent;
  int pen = x;
  for (size_t i = 0; i < run.text.size(); ++i) {
    const auto c = static_cast<uint8_t>(run.text[i]);
    const int advance = run.dx ? run.dx[i] : font.advances[c];
    // An advance of zero or less skips the glyph, so a dx entry of 0 hides that character.
    if (run.draw_text && advance > 0) Blend_Glyph(target, clip, pen, baseline, font.Get_Glyph(c), color);
    // The size check leaves characters past the end of a shorter vector unmarked; each mark spans
    // its character's advance.
    if (run.underlined && i < run.underlined->size() && (*run.underlined)[i]) {
      const int y = baseline + font.underline_position;
      Fill_Rect(clipped, RECT{pen, y, pen + advance, y + font.underline_thickness}, color, R2_COPYPEN);
    }
    pen += advance;
  }
  // The font's underline and strike-out span from x to the final pen, the whole run, and only when
  // text is drawn.
  if (!run.draw_text) return;
  if (font.underline) {
    const int y = baseline + font.underline_position;
    Fill_Rect(clipped, RECT{x, y, pen, y + font.underline_thickness}, color, R2_COPYPEN);
  }
  if (font.strike_out) {
    const int y = baseline - font.strike_position;
    Fill_Rect(clipped, RECT{x, y, pen, y + font.underline_thickness}, color, R2_COPYPEN);
  }
}

// Text laid out by DrawText: its lines, each with the characters to underline.
struct Line {
  // text and underlined stay the same length: each function here that builds or changes a Line
  // keeps one flag per character.
  std::string text;
  std::vector<bool> underlined;
};

// Removes the mnemonic marks: "&x" underlines x, "&&" is one '&'.
Line Strip_Prefixes(std::string_view text) {
  // A trailing lone '&' is dropped. E.g. "&File && Exit" becomes "File & Exit" with only F marked.
  Line line;
  for (size_t i = 0; i < text.size(); ++i) {
    bool mark = false;
    if (text[i] == '&') {
      if (i + 1 >= text.size()) break;
      ++i;
      mark = text[i] != '&';
    }
    line.text += text[i];
    line.underlined.push_back(mark);
  }
  return line;
}

Line Slice(const Line& line, size_t from, size_t to) {
  return Line{line.text.substr(from, to - from),
              std::vector<bool>(line.underlined.begin() + static_cast<ptrdiff_t>(from),
                                line.underlined.begin() + static_cast<ptrdiff_t>(to))};
}

// Breaks a paragraph into lines no wider than width, at spaces. The spaces at a break are
// dropped; a word wider than the line stays whole unless split_words.
void Wrap(const RealizedFont& font, const Line& paragraph, int width, bool split_words, std::vector<Line>& lines) {
  // Each line takes at least one character (i > start), so the loop always advances. Spaces never
  // stop the scan; at an overflowing character the line ends at the last space after its start,
  // else, without split_words, at the end of the word, overflowing, else right there. Trailing
  // spaces are trimmed unless the line reaches the paragraph's end. E.g. advances 10, width 35,
  // "ab cd": c would reach 40, giving "ab" and "cd".
  const std::string& text = paragraph.text;
  size_t start = 0;
  // An empty paragraph still yields one empty line, so blank lines keep their height.
  if (text.empty()) lines.push_back(paragraph);
  while (start < text.size()) {
    int used = 0;
    size_t i = start;
    size_t last_space = std::string::npos;
    while (i < text.size()) {
      const int advance = font.advances[static_cast<uint8_t>(text[i])];
      if (text[i] == ' ') last_space = i;
      if (used + advance > width && i > start && text[i] != ' ') break;
      used += advance;
      ++i;
    }
    size_t end = i, next = i;
    if (i < text.size()) {
      if (last_space != std::string::npos && last_space > start) {
        end = last_space;
        next = last_space;
      } else if (!split_words) {
        while (end < text.size() && text[end] != ' ') ++end;
        next = end;
      }
    }
    while (end > start && text[end - 1] == ' ' && end < text.size()) --end;
    lines.push_back(Slice(paragraph, start, end));
    while (next < text.size() && text[next] == ' ') ++next;
    start = next;
  }
}

// Shortens a line to fit the width with "..." at its end.
void End_Ellipsis(const RealizedFont& font, Line& line, int width) {
  // Keeps the longest prefix whose width plus the dots fits, possibly none, so the result may
  // still exceed width. E.g. advances 10, width 45, "abcdef": dots take 30, "a" fits at 40, "ab"
  // would make 50, giving "a...".
  if (Width_Of(font, line.text) <= width) return;
  const int dots = Width_Of(font, "...");
  size_t keep = 0;
  int used = 0;
  while (keep < line.text.size() && used + font.advances[static_cast<uint8_t>(line.text[keep])] + dots <= width)
    used += font.advances[static_cast<uint8_t>(line.text[keep++])];
  line = Slice(line, 0, keep);
  line.text += "...";
  line.underlined.resize(line.text.size(), false);
}

// Tab stops are every 8 columns and a tab always emits at least one space: after "ab" it adds 6,
// at column 8 a full 8.
std::string Expand_Tabs(std::string_view text) {
  std::string result;
  size_t column = 0;
  for (char c : text) {
    if (c == '\n' || c == '\r') column = 0;
    if (c == '\t') {
      do result += ' ';
      while (++column % 8 != 0);
      continue;
    }
    result += c;
    ++column;
  }
  return result;
}

}  // namespace
}  // namespace gdi::detail

using namespace gdi;
using namespace gdi::detail;

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics) {
  DC* dc = Find_DC(handle);
  if (!dc || !metrics) return FALSE;
  const RealizedFont& font = Font_Of(*dc);
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = font.Height();
  metrics->tmAscent = font.ascent;
  metrics->tmDescent = font.descent;
  metrics->tmInternalLeading = font.internal_leading;
  metrics->tmExternalLeading = font.external_leading;
  metrics->tmAveCharWidth = font.average_width;
  metrics->tmMaxCharWidth = font.max_width;
  metrics->tmWeight = font.weight;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = 0x1F;
  metrics->tmBreakChar = 0x20;
  metrics->tmItalic = font.italic;
  metrics->tmUnderlined = font.underline;
  metrics->tmStruckOut = font.strike_out;
  // The low bit is set for variable pitch, as the platform has it.
  metrics->tmPitchAndFamily = static_cast<BYTE>(font.fixed_pitch ? 0 : 1);
  metrics->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

int GetTextFaceA(HDC handle, int size, char* face) {
  DC* dc = Find_DC(handle);
  if (!dc) return 0;
  const std::string& family = Font_Of(*dc).family;
  // A null buffer asks for the size needed, terminator included; otherwise at most size - 1
  // characters are copied and terminated, and the count without the terminator is returned. E.g.
  // family "Mono", size 3 gives "Mo" and 2.
  if (!face) return static_cast<int>(family.size()) + 1;
  if (size <= 0) return 0;
  const size_t copied = std::min(family.size(), static_cast<size_t>(size - 1));
  std::memcpy(face, family.data(), copied);
  face[copied] = '\0';
  return static_cast<int>(copied);
}

BOOL GetTextExtentPoint32A(HDC handle, const char* text, int count, SIZE* size) {
  DC* dc = Find_DC(handle);
  // Unlike View, a negative count is refused; null text is allowed only with count 0.
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  const RealizedFont& font = Font_Of(*dc);
  *size = SIZE{Width_Of(font, View(text, count)), font.Height()};
  return TRUE;
}

BOOL GetTextExtentExPointA(HDC handle, const char* text, int count, int max_extent, int* fit, int* dx, SIZE* size) {
  DC* dc = Find_DC(handle);
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  const RealizedFont& font = Font_Of(*dc);
  // dx receives running totals: dx[i] is the width of the first i + 1 characters. fitting grows
  // only while every extent so far fits. E.g. advances 10, max_extent 25, three characters:
  // extents 10, 20, 30, fit 2.
  int extent = 0, fitting = 0;
  for (int i = 0; i < count; ++i) {
    extent += font.advances[static_cast<uint8_t>(text[i])];
    if (dx) dx[i] = extent;
    if (extent <= max_extent && fitting == i) fitting = i + 1;
  }
  if (fit) *fit = fitting;
  *size = SIZE{extent, font.Height()};
  return TRUE;
}

BOOL ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const int* dx) {
  DC* dc = Find_DC(handle);
  if (!dc || (!text && count > 0)) return FALSE;
  const Target target = Target_Of(*dc);
  const RealizedFont& font = Font_Of(*dc);
  const std::string_view view = View(text, static_cast<int>(count));
  // The rectangle is filled before the text, whatever the DC's background mode.
  if (rect && (options & ETO_OPAQUE))
    Fill_Rect(target, target.To_Surface(*rect), Pixel_From_Colorref(dc->state.bk_color), R2_COPYPEN);

  int width = 0;
  for (size_t i = 0; i < view.size(); ++i) width += dx ? dx[i] : font.advances[static_cast<uint8_t>(view[i])];
  const UINT align = dc->state.text_align;
  // With TA_UPDATECP the x and y arguments are ignored in favour of the current position.
  if (align & TA_UPDATECP) x = dc->state.position.x, y = dc->state.position.y;
  int left = x;
  // TA_CENTER contains TA_RIGHT's bit and TA_BASELINE contains TA_BOTTOM's, so each is tested by
  // exact match first. E.g. x 100, width 40: centred left is 80, right-aligned 60.
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - width / 2;
  } else if (align & TA_RIGHT) {
    left = x - width;
  }
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - font.ascent;
  } else if (align & TA_BOTTOM) {
    top = y - font.Height();
  }
  if (align & TA_UPDATECP) {
    // The current position moves past the text, away from the alignment point.
    if ((align & TA_CENTER) == TA_LEFT) dc->state.position.x = x + width;
    if ((align & TA_CENTER) == TA_RIGHT) dc->state.position.x = x - width;
  }

  const RECT everything{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  // ETO_CLIPPED clips only when a rectangle is given; otherwise Draw_Run cuts this clip to the
  // DC's.
  const RECT clip = rect && (options & ETO_CLIPPED) ? target.To_Surface(*rect) : everything;
  TextRun run;
  run.text = view;
  run.dx = dx;
  // left and top are logical, so the target offsets move them onto the surface; the text
  // background follows the background mode, apart from ETO_OPAQUE.
  Draw_Run(*dc, target, clip, left + target.dx, top + target.dy, run, dc->state.bk_mode == OPAQUE);
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
  // A negative count is refused rather than read as NUL-terminated.
  if (count < 0) return FALSE;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextA(HDC handle, const char* text_pointer, int count, RECT* rect, UINT format) {
  DC* dc = Find_DC(handle);
  // A negative count reads to the NUL through View. Tabs are expanded before prefixes are
  // stripped; with DT_NOPREFIX '&' stays and nothing is marked.
  if (!dc || !rect || (!text_pointer && count != 0)) return 0;
  const RealizedFont& font = Font_Of(*dc);
  std::string text(View(text_pointer, count));
  if (format & DT_EXPANDTABS) text = Expand_Tabs(text);
  const bool prefixes = !(format & DT_NOPREFIX);
  const int width = rect->right - rect->left;

  // Paragraphs, then lines.
  std::vector<Line> lines;
  // Wrapping happens only for DT_WORDBREAK without DT_SINGLELINE; DT_EDITCONTROL lets an overlong
  // word be split.
  const auto add_paragraph = [&](std::string_view paragraph) {
    Line line =
        prefixes ? Strip_Prefixes(paragraph) : Line{std::string(paragraph), std::vector<bool>(paragraph.size(), false)};
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      Wrap(font, line, width, format & DT_EDITCONTROL, lines);
    } else {
      lines.push_back(std::move(line));
    }
  };
  if (format & DT_SINGLELINE) {
    add_paragraph(text);
  } else {
    // Breaks at \r, \n or a \r\n pair counted once; a break at the very end adds no empty line.
    // E.g. a, two newlines, b gives lines a, empty and b.
    size_t start = 0;
    while (true) {
      const size_t end = text.find_first_of("\r\n", start);
      add_paragraph(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
      if (start >= text.size()) break;
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (Line& line : lines) End_Ellipsis(font, line, width);

  const int line_height = font.Height() + ((format & DT_EXTERNALLEADING) ? font.external_leading : 0);
  // Empty text measures 0 high although it holds one empty line.
  const int height = text.empty() ? 0 : line_height * static_cast<int>(lines.size());
  int widest = 0;
  for (const Line& line : lines) widest = std::max(widest, Width_Of(font, line.text));

  // DT_CALCRECT only measures: right and bottom are set from left and top, and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  // Vertical placement applies only to a single line. E.g. top 0, bottom 30, height 16: DT_VCENTER
  // gives 7, DT_BOTTOM 14.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) {
      top = rect->top + (rect->bottom - rect->top - height) / 2;
    } else if (format & DT_BOTTOM) {
      top = rect->bottom - height;
    }
  }
  const Target target = Target_Of(*dc);
  const RECT everything{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  const RECT clip = (format & DT_NOCLIP) ? everything : target.To_Surface(*rect);
  const bool show_marks = prefixes && !(format & DT_HIDEPREFIX);
  int y = top;
  for (const Line& line : lines) {
    const int line_width = Width_Of(font, line.text);
    int x = rect->left;
    if (format & DT_CENTER) {
      x = rect->left + (width - line_width) / 2;
    } else if (format & DT_RIGHT) {
      x = rect->right - line_width;
    }
    TextRun run;
    run.text = line.text;
    run.underlined = show_marks ? &line.underlined : nullptr;
    run.draw_text = !(format & DT_PREFIXONLY);
    // The background is filled only when glyphs are drawn, so DT_PREFIXONLY touches only the
    // underlines.
    Draw_Run(*dc, target, clip, x + target.dx, y + target.dy, run, dc->state.bk_mode == OPAQUE && run.draw_text);
    y += line_height;
  }
  // For a centred or bottom single line this is the distance from rect's top to the text's bottom:
  // top 7, height 16 gives 23.
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + height : height;
}

namespace {

// Draws text grayed, embossed or in a given colour with a transparent background.
void Draw_Text_In(HDC dc, int x, int y, std::string_view text, bool prefixes, COLORREF color) {
  // Text colour and background mode are swapped in and restored afterwards, leaving the DC as
  // found.
  const COLORREF old_color = SetTextColor(dc, color);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  if (prefixes) {
    // With DT_NOCLIP the 1 x 1 rectangle only places the text's top-left corner at (x, y).
    RECT rect{x, y, x + 1, y + 1};
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_NOCLIP);
  } else {
    ExtTextOutA(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
  SetBkMode(dc, old_mode);
  SetTextColor(dc, old_color);
}

// Draws the dark pixels of a bitmap (those below three quarters of full brightness) as an
// embossed shape: highlight one pixel down and right, shadow on top.
void Draw_Embossed_Bitmap(DC& dc, const Surface& picture, int x, int y) {
  // Brightness sums three channels, so 3 * 192 marks pixels averaging below 192. Pass 0 plots
  // highlights offset by (1, 1), pass 1 shadows unshifted on top.
  const Target target = Target_Of(dc);
  const uint32_t highlight = Pixel_From_Colorref(GetSysColor(COLOR_BTNHIGHLIGHT));
  const uint32_t shadow = Pixel_From_Colorref(GetSysColor(COLOR_BTNSHADOW));
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;
    for (int row = 0; row < picture.height; ++row)
      for (int col = 0; col < picture.width; ++col) {
        const uint32_t p = picture.Get_Pixel(col, row);
        const int brightness = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        if (brightness < 3 * 192)
          Plot(target, x + col + offset + target.dx, y + row + offset + target.dy, pass == 0 ? highlight : shadow,
               R2_COPYPEN);
      }
  }
}

}  // namespace

BOOL GrayStringA(HDC handle, HBRUSH, GRAYSTRINGPROC output, LPARAM data, int count, int x, int y, int width,
                 int height) {
  DC* dc = Find_DC(handle);
  if (!dc) return FALSE;
  if (!output) {
    const char* text = reinterpret_cast<const char*>(data);
    if (!text) return FALSE;
    // Without an output function data is the text, and a count of 0 means it runs to its NUL; the
    // brush is unused.
    Draw_Text_In(handle, x, y, View(text, count == 0 ? -1 : count), false, GetSysColor(COLOR_GRAYTEXT));
    return TRUE;
  }
  // Nothing is measured here, so the caller must give a positive width and height.
  if (width <= 0 || height <= 0) return FALSE;
  // The output function draws black on white into a memory DC; its ink is drawn in gray.
  HDC memory = CreateCompatibleDC(handle);
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
  // The DC's font is selected so the output function draws with the same font.
  HGDIOBJ old_font = SelectObject(memory, Handle_Of<HGDIOBJ>(dc->state.font));
  RECT all{0, 0, width, height};
  FillRect(memory, &all, GetStockObject(WHITE_BRUSH));
  SetTextColor(memory, RGB(0, 0, 0));
  SetBkMode(memory, TRANSPARENT);
  const BOOL drawn = output(memory, data, count);
  if (drawn) {
    const Target target = Target_Of(*dc);
    const Surface& ink = *Find_As<DC>(memory, Kind::kDC)->surface;
    const uint32_t gray = Pixel_From_Colorref(GetSysColor(COLOR_GRAYTEXT));
    // Any pixel not pure white, ignoring the top byte, counts as ink and becomes gray at (x + col,
    // y + row).
    for (int row = 0; row < height; ++row)
      for (int col = 0; col < width; ++col)
        if ((ink.Get_Pixel(col, row) & kRgbMask) != kRgbMask)
          Plot(target, x + col + target.dx, y + row + target.dy, gray, R2_COPYPEN);
  }
  // Font and bitmap are deselected before both are deleted; the output function's result is
  // returned, and when it fails nothing reaches the target.
  SelectObject(memory, old_font);
  SelectObject(memory, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return drawn;
}

BOOL DrawStateA(HDC handle, HBRUSH, DRAWSTATEPROC output, LPARAM data, WPARAM wparam, int x, int y, int width,
                int height, UINT flags) {
  DC* dc = Find_DC(handle);
  if (!dc || output) return FALSE;
  // The low four bits choose the content; anything other than text, prefix text or bitmap gives
  // FALSE.
  const UINT type = flags & 0x000F;
  const bool disabled = flags & DSS_DISABLED;
  if (type == DST_TEXT || type == DST_PREFIXTEXT) {
    const char* text = reinterpret_cast<const char*>(data);
    if (!text) return FALSE;
    const std::string_view view = View(text, wparam == 0 ? -1 : static_cast<int>(wparam));
    const bool prefixes = type == DST_PREFIXTEXT;
    if (!disabled) {
      Draw_Text_In(handle, x, y, view, prefixes, dc->state.text_color);
      return TRUE;
    }
    // Disabled text is embossed: highlight one pixel down and right, then shadow at (x, y) over
    // it.
    Draw_Text_In(handle, x + 1, y + 1, view, prefixes, GetSysColor(COLOR_BTNHIGHLIGHT));
    Draw_Text_In(handle, x, y, view, prefixes, GetSysColor(COLOR_BTNSHADOW));
    return TRUE;
  }
  if (type == DST_BITMAP) {
    auto* bitmap = Find_As<Bitmap>(reinterpret_cast<HGDIOBJ>(data), Kind::kBitmap);
    if (!bitmap) return FALSE;
    if (disabled) {
      Draw_Embossed_Bitmap(*dc, bitmap->surface, x, y);
      return TRUE;
    }
    // An enabled bitmap is copied through a temporary memory DC; a failed select cleans up and
    // returns FALSE.
    HDC memory = CreateCompatibleDC(handle);
    HGDIOBJ old = SelectObject(memory, Handle_Of<HGDIOBJ>(bitmap));
    if (!old) {
      DeleteDC(memory);
      return FALSE;
    }
    // A width or height of 0 or less means the bitmap's own size.
    const int w = width > 0 ? width : bitmap->surface.width, h = height > 0 ? height : bitmap->surface.height;
    BitBlt(handle, x, y, w, h, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    return TRUE;
  }
  return FALSE;
}
