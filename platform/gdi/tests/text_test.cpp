/*
 * Tests fonts and text through TextCanvas, a Canvas with a font selected and a transparent
 * background. The tests cover logical font storage, face substitution, metrics, ink compared with
 * measured extents, DrawText layout, disabled text, and concurrent first-use rendering. Most
 * checks compare the pixel ink box with the sizes the measuring calls report, with small pixel
 * tolerances where glyph ink is narrower or wider than the advance. TextCanvas owns its font and
 * deletes it on destruction. Other DCs that borrow it therefore select SYSTEM_FONT back before
 * that happens.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

HFONT Make_Font(const char* face, int height, int weight = FW_NORMAL, bool italic = false, bool underline = false) {
  // Width 0 and zero defaults for every other field. A negative height asks for the character
  // height, a positive one for the cell height, as the metrics test checks.
  return CreateFontA(height, 0, 0, 0, weight, italic, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

// A canvas with a font selected, black text on a transparent background.
struct TextCanvas : Canvas {
  HFONT font;
  // Whatever the owned font replaced on selection; the destructor puts it back so the font is
  // unselected when it is deleted.
  HGDIOBJ old;
  TextCanvas(HFONT f, int width = 300, int height = 80) : Canvas(width, height), font(f) {
    old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc, old);
    DeleteObject(font);
  }
  SIZE Extent(const std::string& text) const {
    SIZE size{};
    // The measured advance size. Tests use its cx and cy as the reference cell that the drawn ink
    // must fall inside.
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    return size;
  }
};

// LOGFONTA must keep the standard byte layout: five 4-byte fields up to lfItalic at 20, single
// bytes through 27, and a 32-byte face name from 28, which totals 60. GetObject must return the
// structure given to CreateFontIndirect byte for byte.
TEST(Fonts, LogicalFontLayoutIsTheStoredOne) {
  EXPECT_EQ(sizeof(LOGFONTA), 60u);
  EXPECT_EQ(offsetof(LOGFONTA, lfWeight), 16u);
  EXPECT_EQ(offsetof(LOGFONTA, lfItalic), 20u);
  EXPECT_EQ(offsetof(LOGFONTA, lfPitchAndFamily), 27u);
  EXPECT_EQ(offsetof(LOGFONTA, lfFaceName), 28u);
  LOGFONTA asked{};
  asked.lfHeight = -12;
  asked.lfWeight = FW_BOLD;
  std::strcpy(asked.lfFaceName, "Arial");
  HFONT font = CreateFontIndirect(&asked);
  LOGFONTA back{};
  EXPECT_EQ(GetObject(font, sizeof back, &back), 60);
  EXPECT_EQ(std::memcmp(&asked, &back, sizeof back), 0);
  DeleteObject(font);
}

TEST(Fonts, FacesMapToInstalledMetricCompatibleOnes) {
  const struct {
    const char* asked;
    const char* used;
  } cases[] = {{"MS Sans Serif", "Liberation Sans"},
               {"Arial", "Liberation Sans"},
               {"Helvetica", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {"No Such Face At All", "Liberation Sans"},
               {"", "Liberation Sans"},
               {"DejaVu Sans", "DejaVu Sans"}};
  // Known names map to metric-compatible installed faces. Unknown and empty names fall back to the
  // default sans face, and an installed face is used unchanged.
  for (const auto& c : cases) {
    TextCanvas canvas(Make_Font(c.asked, -12));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas.dc, sizeof face, face);
    EXPECT_STREQ(face, c.used) << c.asked;
  }
  // A null font is never selected over anything useful here. The test selects the GUI font itself
  // and restores gui.old before the destructor runs.
  TextCanvas gui(nullptr);
  SelectObject(gui.dc, GetStockObject(DEFAULT_GUI_FONT));
  char face[LF_FACESIZE] = {};
  GetTextFaceA(gui.dc, sizeof face, face);
  EXPECT_STREQ(face, "Liberation Sans");
  SelectObject(gui.dc, gui.old);
}

TEST(Fonts, HeightsWeightsAndMetrics) {
  TextCanvas character(Make_Font("Arial", -12));
  TEXTMETRIC tm{};
  ASSERT_TRUE(GetTextMetrics(character.dc, &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);  // negative: character height
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  // The average width weighs lowercase letters by their frequency, as the system's layouts
  // (dialog units, columns of "average characters") assume: 5 pixels for 12-pixel Arial.
  EXPECT_EQ(tm.tmAveCharWidth, 5);
  EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
  EXPECT_EQ(tm.tmWeight, FW_NORMAL);
  EXPECT_GE(tm.tmExternalLeading, 0);

  TextCanvas cell(Make_Font("Arial", 20));
  GetTextMetrics(cell.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 20);  // positive: cell height

  TextCanvas bold(Make_Font("Arial", -12, FW_BOLD));
  GetTextMetrics(bold.dc, &tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  // Bold must measure wider, and the serif face differently, from the same text at the same
  // height.
  EXPECT_GT(bold.Extent("Sample words").cx, character.Extent("Sample words").cx);

  TextCanvas serif(Make_Font("Times New Roman", -12));
  EXPECT_NE(serif.Extent("Sample words").cx, character.Extent("Sample words").cx);
}

TEST(Text, ExtentsMatchTheDrawnPixels) {
  const struct {
    const char* face;
    int height;
    int weight;
    bool italic;
    const char* text;
  } cases[] = {
      {"Arial", -12, FW_NORMAL, false, "Hello, World H"},     {"MS Sans Serif", -11, FW_BOLD, false, "Bold text MH"},
      {"Times New Roman", -16, FW_NORMAL, false, "Serif NH"}, {"Courier New", -13, FW_NORMAL, false, "mono 1234 M"},
      {"Arial", -14, FW_NORMAL, true, "Slanted AH"},          {"Arial", 24, FW_NORMAL, false, "Big \xC9t\xE9 H"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextCanvas canvas(Make_Font(c.face, c.height, c.weight, c.italic));
    const SIZE size = canvas.Extent(c.text);
    // Every case must measure wider than zero, or the ink and fit checks below would mean nothing.
    ASSERT_GT(size.cx, 0);
    TextOut(canvas.dc, 10, 20, c.text, static_cast<int>(std::strlen(c.text)));
    const RECT ink = canvas.Ink_Box();
    // The ink lies within the text's cell and fills most of it.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 13);
    EXPECT_LE(ink.right, 10 + size.cx + (c.italic ? 2 : 0));
    EXPECT_GE(ink.right, 10 + size.cx - 3);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 20 + size.cy);
    EXPECT_GE(ink.bottom - ink.top, size.cy / 2);

    // The per-character extents add up to the same width and tell what fits.
    const int count = static_cast<int>(std::strlen(c.text));
    std::vector<int> dx(static_cast<size_t>(count));
    int fit = 0;
    SIZE total{};
    // dx receives cumulative widths, and fit counts the characters whose cumulative width stays
    // within the limit. The limit is half the total and the last entry equals the total, so fit <
    // count and dx[fit] is in range, with dx[fit - 1] <= limit < dx[fit].
    GetTextExtentExPoint(canvas.dc, c.text, count, size.cx / 2, &fit, dx.data(), &total);
    EXPECT_EQ(total.cx, size.cx);
    EXPECT_EQ(dx.back(), size.cx);
    ASSERT_GT(fit, 0);
    EXPECT_LE(dx[static_cast<size_t>(fit - 1)], size.cx / 2);
    EXPECT_GT(dx[static_cast<size_t>(fit)], size.cx / 2);
  }
}

TEST(Text, OpaqueBackgroundUnderlineAndAlignment) {
  TextCanvas canvas(Make_Font("Arial", -12, FW_NORMAL, false, true));
  const SIZE size = canvas.Extent("Under");
  SetBkMode(canvas.dc, OPAQUE);
  SetBkColor(canvas.dc, kRed);
  TextOut(canvas.dc, 5, 5, "Under", 5);
  // The opaque background paints the whole cell red, so the ink box is exactly the cell.
  EXPECT_EQ(canvas.Ink_Box(), (RECT{5, 5, 5 + size.cx, 5 + size.cy}));
  // The underline runs the whole width in the text colour.
  int underline_row = -1;
  // Keeps the last row that is black across the full width; the underline must lie in the lower
  // half of the cell.
  for (int y = 5; y < 5 + size.cy; ++y) {
    bool full = true;
    for (int x = 5; x < 5 + size.cx; ++x) full = full && canvas.At(x, y) == kBlack;
    if (full) underline_row = y;
  }
  EXPECT_GT(underline_row, 5 + size.cy / 2);

  TextCanvas aligned(Make_Font("Arial", -12));
  const SIZE word = aligned.Extent("Word");
  // With TA_RIGHT | TA_BASELINE, (100,40) is the right end of the baseline. The ink must end at or
  // before x = 100, start no further left than the word's width, and have an exclusive bottom
  // between 39 and 40 + tmDescent.
  SetTextAlign(aligned.dc, TA_RIGHT | TA_BASELINE);
  TEXTMETRIC tm{};
  GetTextMetrics(aligned.dc, &tm);
  TextOut(aligned.dc, 100, 40, "Word", 4);
  const RECT ink = aligned.Ink_Box();
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.left, 100 - word.cx);
  EXPECT_LE(ink.bottom, 40 + tm.tmDescent);
  EXPECT_GE(ink.bottom, 39);

  // ETO_CLIPPED keeps the text inside its rectangle; ETO_OPAQUE fills it.
  TextCanvas clipped(Make_Font("Arial", -12));
  RECT rect{10, 10, 30, 30};
  SetBkColor(clipped.dc, kRed);
  // ETO_OPAQUE fills the rectangle with the red background, and ETO_CLIPPED cuts the long text at
  // its edges, so the ink box is exactly the rectangle.
  ExtTextOut(clipped.dc, 12, 12, ETO_CLIPPED | ETO_OPAQUE, &rect, "Clipped long text", 17, nullptr);
  EXPECT_EQ(clipped.Ink_Box(), rect);
  EXPECT_EQ(clipped.At(10, 10), kRed);
}

TEST(Text, WindowsCodePageCharactersHaveGlyphs) {
  TextCanvas canvas(Make_Font("Arial", -14));
  // Each one-byte string must measure wider than 2 pixels and must ink some, but not all, of the
  // 40 × 40 = 1600 pixels of a blank canvas.
  for (const char* text : {"\x80", "\xE9", "\x93", "\xDF"}) {
    Canvas blank(40, 40);
    SelectObject(blank.dc, canvas.font);
    EXPECT_GT(canvas.Extent(text).cx, 2) << static_cast<int>(static_cast<uint8_t>(text[0]));
    TextOut(blank.dc, 5, 5, text, 1);
    EXPECT_GT(blank.Count(kWhite), 0);
    EXPECT_LT(blank.Count(kWhite), 1600);
    // Takes the borrowed font out of blank's DC before that DC goes away.
    SelectObject(blank.dc, GetStockObject(SYSTEM_FONT));
  }
}

TEST(DrawText, WordBreakingAndMeasuring) {
  TextCanvas canvas(Make_Font("Arial", -12), 300, 200);
  TEXTMETRIC tm{};
  GetTextMetrics(canvas.dc, &tm);
  const char* text = "alpha beta gamma delta epsilon";
  // Wide enough for the longer of "alpha beta" and "gamma delta", plus 2 pixels of slack, so the
  // test expects three lines.
  const int width = std::max(canvas.Extent("alpha beta").cx, canvas.Extent("gamma delta").cx) + 2;

  RECT calc{10, 10, 10 + width, 10};
  // DT_CALCRECT only measures. It returns the total height, moves the bottom to match, and sets
  // the right edge to the widest line.
  const int height = DrawText(canvas.dc, text, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(height, 3 * tm.tmHeight);  // "alpha beta" / "gamma delta" / "epsilon"
  EXPECT_EQ(calc.bottom, 10 + height);
  EXPECT_EQ(calc.right, 10 + std::max(canvas.Extent("alpha beta").cx, canvas.Extent("gamma delta").cx));
  EXPECT_EQ(canvas.Ink_Box(), (RECT{0, 0, 0, 0}));  // measuring draws nothing

  RECT box{10, 10, 10 + width, 200};
  // Drawing in a taller box must return the same height and keep the ink within the measured area,
  // reaching into the third line.
  EXPECT_EQ(DrawText(canvas.dc, text, -1, &box, DT_WORDBREAK), height);
  const RECT ink = canvas.Ink_Box();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + width);
  EXPECT_LE(ink.bottom, 10 + height);
  EXPECT_GT(ink.bottom, 10 + 2 * tm.tmHeight);

  // A word wider than the line stays whole; line breaks in the text start new lines.
  RECT narrow{0, 0, 5, 0};
  // Words are never split: at a width of 5 each word takes its own line, and the right edge grows
  // to the widest word.
  DrawText(canvas.dc, "unbreakable word", -1, &narrow, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(narrow.right, canvas.Extent("unbreakable").cx);
  EXPECT_EQ(narrow.bottom, 2 * tm.tmHeight);
  RECT lines{0, 0, 300, 0};
  // "\r\n" and "\n" each start a line, DT_SINGLELINE ignores them, and empty text measures 0.
  EXPECT_EQ(DrawText(canvas.dc, "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
  EXPECT_EQ(lines.right, canvas.Extent("three").cx);
  RECT single{0, 0, 300, 0};
  EXPECT_EQ(DrawText(canvas.dc, "one\ntwo", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
  RECT empty{0, 0, 300, 0};
  EXPECT_EQ(DrawText(canvas.dc, "", 0, &empty, DT_CALCRECT), 0);
}

TEST(DrawText, AlignmentPrefixesAndEllipsis) {
  TEXTMETRIC tm{};
  {
    TextCanvas canvas(Make_Font("Arial", -12), 300, 60);
    GetTextMetrics(canvas.dc, &tm);
    const int word = canvas.Extent("Centre").cx;
    RECT rect{0, 0, 300, 60};
    DrawText(canvas.dc, "Centre", -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = canvas.Ink_Box();
    // Centred text must have its ink midpoint within 2 pixels of 150 and its rows inside the cell
    // centred in the 60-pixel height.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 150, 2.0);
    EXPECT_GE(ink.left, (300 - word) / 2);
    EXPECT_GE(ink.top, (60 - tm.tmHeight) / 2);
    EXPECT_LE(ink.bottom, (60 + tm.tmHeight) / 2 + 1);
  }
  {
    TextCanvas canvas(Make_Font("Arial", -12), 300, 60);
    RECT rect{0, 0, 300, 60};
    DrawText(canvas.dc, "Right", -1, &rect, DT_RIGHT | DT_SINGLELINE | DT_BOTTOM);
    const RECT ink = canvas.Ink_Box();
    EXPECT_LE(ink.right, 300);
    EXPECT_GE(ink.right, 296);
    EXPECT_LE(ink.bottom, 60);
    EXPECT_GE(ink.top, 60 - tm.tmHeight);
  }
  {
    // "&File": the '&' takes no room and the F is underlined; "&&" shows one '&'.
    TextCanvas canvas(Make_Font("Arial", -12), 300, 60);
    RECT calc{0, 0, 300, 0};
    // A single '&' marks the next character and takes no width. DT_NOPREFIX measures it literally,
    // and "&&" measures as one '&'.
    DrawText(canvas.dc, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, canvas.Extent("File").cx);
    calc = RECT{0, 0, 300, 0};
    DrawText(canvas.dc, "&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, canvas.Extent("&File").cx);
    calc = RECT{0, 0, 300, 0};
    DrawText(canvas.dc, "A&&B", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, canvas.Extent("A&B").cx);

    RECT rect{10, 10, 300, 60};
    DrawText(canvas.dc, "&File", -1, &rect, DT_SINGLELINE);
    const RECT with_mark = canvas.Ink_Box();
    Canvas plain(300, 60);
    // Borrows the font so the only difference from the prefixed drawing is the underline;
    // SYSTEM_FONT goes back in below before canvas deletes it.
    SelectObject(plain.dc, canvas.font);
    SetBkMode(plain.dc, TRANSPARENT);
    DrawText(plain.dc, "File", -1, &rect, DT_SINGLELINE);
    const RECT without = plain.Ink_Box();
    SelectObject(plain.dc, GetStockObject(SYSTEM_FONT));
    EXPECT_GT(with_mark.bottom, without.bottom);  // the underline below the F
    const int f_width = canvas.Extent("F").cx;
    // Past the F the bottom ink row stays white, so the underline is under the F only.
    for (int x = 10 + f_width; x < with_mark.right; ++x) EXPECT_EQ(canvas.At(x, with_mark.bottom - 1), kWhite);
  }
  {
    TextCanvas canvas(Make_Font("Arial", -12), 300, 60);
    const char* text = "A rather long line that cannot fit";
    const int width = canvas.Extent(text).cx / 2;
    RECT rect{0, 0, width, 30};
    // The end ellipsis shortens the text to fit the half width, so even with DT_NOCLIP no ink
    // passes it. The measured width must also come within one "W..." of the limit.
    DrawText(canvas.dc, text, -1, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(canvas.Ink_Box().right, width);
    RECT calc{0, 0, width, 0};
    DrawText(canvas.dc, text, -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(calc.right, width);
    EXPECT_GT(calc.right, width - canvas.Extent("W...").cx);
  }
}

TEST(DrawText, ClipsToItsRectangle) {
  TextCanvas canvas(Make_Font("Arial", -16), 300, 60);
  RECT rect{10, 10, 40, 20};
  // Without DT_NOCLIP, DrawText keeps the ink inside its rectangle.
  DrawText(canvas.dc, "Clipped text that is long", -1, &rect, 0);
  const RECT ink = canvas.Ink_Box();
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 40);
  EXPECT_LE(ink.bottom, 20);
}

TEST(DisabledText, EmbossedAndGrayed) {
  TextCanvas canvas(Make_Font("Arial", -14), 200, 40);
  // The same DC seen as a plain Canvas, used for the background fill.
  Canvas& base = canvas;
  RECT all{0, 0, 200, 40};
  FillRect(base.dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const char* text = "Disabled";
  // DSS_DISABLED draws the text embossed, in highlight and shadow colours, with no pixel in the
  // text colour.
  DrawState(canvas.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 5, 5, 0, 0, DST_TEXT | DSS_DISABLED);
  EXPECT_GT(canvas.Count(GetSysColor(COLOR_BTNHIGHLIGHT)), 0);
  EXPECT_GT(canvas.Count(GetSysColor(COLOR_BTNSHADOW)), 0);
  EXPECT_EQ(canvas.Count(kBlack), 0);

  TextCanvas gray(Make_Font("Arial", -14), 200, 40);
  // GrayString draws in the gray text colour and must leave the DC's text colour as it was.
  GrayString(gray.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 5, 5, 0, 0);
  EXPECT_GT(gray.Count(GetSysColor(COLOR_GRAYTEXT)), 0);
  EXPECT_EQ(gray.Count(kBlack), 0);
  EXPECT_EQ(GetTextColor(gray.dc), kBlack);  // the DC's colours are left as they were
}

TEST(Text, ThreadsShareFontsAndGlyphs) {
  // Glyphs are rendered on first use; threads drawing the same new font at once must agree.
  const auto draw = [](gdi::Surface* surface) {
    HDC dc = gdi::Create_Surface_DC(surface, POINT{0, 0}, RECT{0, 0, surface->width, surface->height});
    HFONT font = Make_Font("Arial", -17, FW_BOLD, true);
    HGDIOBJ old = SelectObject(dc, font);
    // 17 bytes: 14 plain characters and three escaped bytes.
    for (int i = 0; i < 20; ++i) TextOut(dc, 2, 2, "Shared glyphs \xE0\xE9\xEE", 17);
    SelectObject(dc, old);
    DeleteObject(font);
    gdi::Delete_Surface_DC(dc);
  };
  // Four separate white surfaces. The vector is not resized while the threads run, so the pointers
  // handed to them stay valid.
  std::vector<gdi::Surface> surfaces(4, gdi::Surface(200, 30, 0xFFFFFF));
  std::vector<std::thread> threads;
  for (gdi::Surface& surface : surfaces) threads.emplace_back(draw, &surface);
  for (std::thread& thread : threads) thread.join();
  // Every surface must match the first, and the first must have ink, so agreeing on a blank result
  // does not pass.
  for (const gdi::Surface& surface : surfaces) EXPECT_EQ(surface.pixels, surfaces[0].pixels);
  EXPECT_NE(surfaces[0].pixels, gdi::Surface(200, 30, 0xFFFFFF).pixels);
}

}  // namespace
