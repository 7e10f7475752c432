/*
 * Turns a logical font description into a shared, cached realized font. The face name is first
 * mapped to an installed family, fontconfig picks a face file for that family, weight and slant,
 * and FreeType loads it at a pixel size derived from lfHeight. Realizing computes the cell metrics
 * and the whole-pixel advances of the printable Windows-1252 codes, while Get_Glyph renders
 * coverage bitmaps lazily, one character at a time. FreeType and fontconfig work runs under one
 * process-wide lock. Fonts are cached by family, height, weight and style flags; when two
 * realizations race, the entry inserted first wins.
 */
#include "font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/codepage.h"
#include "base/strings.h"

namespace gdi::detail {
namespace {

constexpr const char* kDefaultSans = "Liberation Sans";
constexpr int kDefaultEm = 12;
// Bounds the memory one font's glyphs can take.
constexpr int kLargestEm = 400;

// FreeType faces and the library are not safe across threads; fonts are realized and glyphs
// rendered under this lock.
std::mutex& FreeType_Lock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  // Initialized once on first use; a failed init leaves it null, and Realize then falls back to
  // the glyphless font.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

std::string Lower(std::string_view text) {
  return base::Ascii_Lower(text);
}

std::string Trim(std::string_view text) {
  // Returns empty when the text is only spaces and tabs; otherwise it spans from the first to the
  // last non-blank character, so "  Arial " becomes "Arial".
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// What fontconfig chose: the family and file actually matched, the face's index within that file,
// and its fontconfig weight and slant. Realize compares these with the request to decide on
// synthetic bold and oblique.
struct FaceMatch {
  std::string family;
  std::string file;
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// fontconfig's best installed face for the family, weight and slant; empty file when there is
// no font at all.
FaceMatch Match_Face(const std::string& family, int weight, bool italic) {
  // fontconfig's configuration is released at exit, so that leak checkers see a clean exit.
  static const bool initialized = FcInit() && std::atexit([] { FcFini(); }) == 0;
  FaceMatch result;
  if (!initialized) return result;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The OpenType weight is converted to fontconfig's scale, and only scalable faces are asked for
  // so FreeType can size the outline to any em. Substitution then fills in configured aliases and
  // defaults before matching.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult status = FcResultNoMatch;
  // FcFontMatch returns the closest face even when the family is absent, so result.family can
  // differ from the request; Is_Installed relies on that difference.
  FcPattern* match = FcFontMatch(nullptr, pattern, &status);
  if (match) {
    FcChar8* text = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &text) == FcResultMatch) result.file = reinterpret_cast<char*>(text);
    if (FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch) result.family = reinterpret_cast<char*>(text);
    // Each lookup leaves its default in place when the match lacks that entry.
    FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &result.weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &result.slant);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return result;
}

bool Is_Installed(const std::string& family) {
  // A family counts as installed only when fontconfig's best match for a normal-weight upright
  // request reports the same family, compared case-insensitively.
  return Lower(Match_Face(family, FW_NORMAL, false).family) == Lower(family);
}

// Unicode of each Windows-1252 byte.
const std::array<char32_t, 256>& Unicode_Table() {
  static const std::array<char32_t, 256> table = [] {
    std::array<char32_t, 256> codes{};
    for (int byte = 0; byte < 256; ++byte) {
      // Each byte is converted on its own through the codepage helper; a byte that yields nothing
      // maps to 0.
      const std::u16string unit = base::Ansi_To_Utf16(std::string(1, static_cast<char>(byte)));
      codes[byte] = unit.empty() ? 0 : unit[0];
    }
    return codes;
  }();
  return table;
}

int Ceil_Pixels(double value) {
  // The small epsilon keeps values that are whole numbers but for rounding error from going up a
  // pixel: 12.0000001 gives 12, while 12.01 gives 13.
  return static_cast<int>(std::ceil(value - 1e-6));
}

// Loads one glyph with the font's settings; the slot then has its advance (and outline).
bool Load_Glyph(const RealizedFont& font, uint32_t index) {
  auto* face = static_cast<FT_Face>(font.face);
  if (FT_Load_Glyph(face, index, font.load_flags) != 0) return false;
  if (font.embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Emboldening strength is in 26.6 units: at least one pixel, otherwise em/24 pixels, so em 48
    // gives 128, which is two pixels. The advance grows by the same amount, so the wider ink keeps
    // its spacing.
    const FT_Pos strength = std::max<FT_Pos>(64, font.em * 64 / 24);
    FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
    face->glyph->advance.x += strength;
  }
  return true;
}

int Whole_Advance(FT_Pos advance) {
  // Rounds 26.6 fixed point to the nearest pixel: 608 (9.5 px) gives 10.
  return static_cast<int>((advance + 32) >> 6);
}

// The average character width as fonts of the system's time stated it: lowercase letters and
// the space weighted by their frequency in English text. Newer fonts state an average over all
// their glyphs, which is wider and would make layouts based on it wider than they were.
int Average_Width(FT_Face face, double scale) {
  static constexpr std::pair<char, int> kWeights[] = {
      {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
      {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
      {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};
  double total = 0;
  for (const auto& [character, weight] : kWeights) {
    FT_Fixed advance = 0;
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
    // Any weighted character missing from the face makes the whole average 0, which Realize
    // replaces with the width of 'x'.
    if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    total += static_cast<double>(advance) * weight;
  }
  // Advances are in font units (FT_LOAD_NO_SCALE) and the weights sum to 1000, so total/1000 is a
  // weighted average in units, which scale turns into pixels.
  return static_cast<int>(std::lround(total / 1000.0 * scale));
}

void Compute_Metrics(RealizedFont& font, const LOGFONTA& logfont, FT_Face face) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  // Without an OS/2 table, the face's ascender and descender stand in; when the two sum to
  // nothing, 90% and 20% of the em are assumed.
  double win_ascent = os2 ? os2->usWinAscent : face->ascender;
  double win_descent = os2 ? os2->usWinDescent : -face->descender;
  if (win_ascent + win_descent <= 0) win_ascent = units * 0.9, win_descent = units * 0.2;

  // A positive lfHeight asks for a cell height, scaled to an em by the ratio of em to ascent plus
  // descent: 2048 units, ascent+descent 2300 and height 16 give round(14.25) = 14. A negative
  // lfHeight asks for the em directly, and INT32_MIN is handled apart because negating it
  // overflows. Zero uses the default.
  if (logfont.lfHeight > 0) {
    font.em = static_cast<int>(std::lround(logfont.lfHeight * units / (win_ascent + win_descent)));
  } else if (logfont.lfHeight < 0) {
    font.em = logfont.lfHeight == INT32_MIN ? kLargestEm : -logfont.lfHeight;
  } else {
    font.em = kDefaultEm;
  }
  // A positive height small enough to round to 0 ends up as 1 here.
  font.em = std::clamp(font.em, 1, kLargestEm);
  const double scale = font.em / units;
  font.ascent = Ceil_Pixels(win_ascent * scale);
  font.descent = Ceil_Pixels(win_descent * scale);
  // A cell height asked for is the height given.
  if (logfont.lfHeight > 0 && logfont.lfHeight <= kLargestEm * 2 && logfont.lfHeight > font.ascent)
    font.descent = logfont.lfHeight - font.ascent;
  // Rounding both parts up can make the cell taller than asked, which is why the descent is
  // trimmed above. Internal leading is the part of the cell beyond the em, never negative: a cell
  // of 16 with em 14 gives 2.
  font.internal_leading = std::max(0, font.Height() - font.em);
  const double line = face->height > 0 ? face->height : win_ascent + win_descent;
  // External leading is the line gap the face asks for beyond ascent plus descent; a face->height
  // at or below that sum gives 0.
  font.external_leading = std::max(0, static_cast<int>(std::lround((line - win_ascent - win_descent) * scale)));

  font.underline_thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * scale)));
  font.underline_position = std::max(1, static_cast<int>(std::lround(-face->underline_position * scale)));
  // An underline that would reach past the descent is moved up so it ends at the descent's bottom,
  // while staying at least one row below the baseline.
  if (font.underline_position + font.underline_thickness > font.descent)
    font.underline_position = std::max(1, font.descent - font.underline_thickness);
  // Without a positive OS/2 strike-out position, 3/10 of the em is used: em 20 gives 6 rows.
  font.strike_position = os2 && os2->yStrikeoutPosition > 0
                             ? static_cast<int>(std::lround(os2->yStrikeoutPosition * scale))
                             : std::max(1, font.em * 3 / 10);
  font.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  font.average_width = Average_Width(face, scale);
}

std::shared_ptr<RealizedFont> Realize(const LOGFONTA& logfont, const std::string& family) {
  auto font = std::make_shared<RealizedFont>();
  // A zero or negative weight means normal, and other values are clamped to 1..1000; Realize_Font
  // derives the same value for its cache key.
  const int weight = logfont.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(logfont.lfWeight, 1, 1000);
  font->weight = weight;
  font->italic = logfont.lfItalic != 0;
  font->underline = logfont.lfUnderline != 0;
  font->strike_out = logfont.lfStrikeOut != 0;
  font->mono = logfont.lfQuality == NONANTIALIASED_QUALITY;
  font->family = family;

  const FaceMatch match = Match_Face(family, weight, font->italic);
  FT_Face face = nullptr;
  // A failed FT_New_Face leaves face null here, so a missing file, an absent library or an
  // unreadable font all fall through to the glyphless font below.
  if (!match.file.empty() && Library() && FT_New_Face(Library(), match.file.c_str(), match.index, &face) != 0)
    face = nullptr;
  if (!face) {
    // No font installed: text is measured by a plain cell and draws nothing.
    font->em =
        logfont.lfHeight < 0 ? std::min(-static_cast<int64_t>(logfont.lfHeight), int64_t{kLargestEm}) : kDefaultEm;
    // An em of 12 gives ascent 9 and descent 3, so the cell height equals the em.
    font->ascent = font->em * 4 / 5;
    font->descent = font->em - font->ascent;
    font->average_width = std::max(1, font->em / 2);
    font->max_width = font->average_width;
    // Only codes 0x20 and up get a width. With no face, Get_Glyph returns an empty glyph for every
    // code.
    for (int c = 0x20; c < 256; ++c) font->advances[c] = font->average_width;
    return font;
  }
  font->family = match.family;
  font->file = match.file;
  font->face = face;
  // Bold is synthesized only when semibold or heavier was asked and the matched face is lighter
  // than demibold. Likewise, oblique is used only when italic was asked and an upright face was
  // matched.
  font->embolden = weight >= FW_SEMIBOLD && match.weight < FC_WEIGHT_DEMIBOLD;
  font->oblique = font->italic && match.slant == FC_SLANT_ROMAN;
  // Metrics come before sizing, because the em they compute is the pixel size set next.
  Compute_Metrics(*font, logfont, face);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(font->em));
  if (font->oblique) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
    FT_Set_Transform(face, &shear, nullptr);
  }
  // With no embedded bitmaps, every glyph comes from its outline and can be emboldened; the
  // hinting target matches the mono or anti-aliased render mode used in Get_Glyph.
  font->load_flags = FT_LOAD_NO_BITMAP | (font->mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);

  const auto& unicode = Unicode_Table();
  int widest = 0;
  for (int c = 0x20; c < 256; ++c) {
    // Skips 0x7F and any byte in 0x80..0x9F whose table code stays below 0x100. Those keep index 0
    // and advance 0, and Get_Glyph never renders them.
    if (c == 0x7F || (c >= 0x80 && c <= 0x9F && unicode[c] < 0x100)) continue;  // controls: no glyph, no width
    // A character the face lacks gets index 0, FreeType's missing glyph, so it still loads and
    // takes a width.
    font->glyph_indexes[c] = FT_Get_Char_Index(face, unicode[c]);
    if (!Load_Glyph(*font, font->glyph_indexes[c])) continue;
    font->advances[c] = Whole_Advance(face->glyph->advance.x);
    widest = std::max(widest, font->advances[c]);
  }
  font->max_width = widest;
  // When Average_Width gave 0, the width of 'x' stands in, with a floor of 1.
  if (font->average_width <= 0) font->average_width = std::max(1, font->advances['x']);
  return font;
}

}  // namespace

RealizedFont::~RealizedFont() {
  // Deletes each glyph Get_Glyph created, then closes the face under the shared lock.
  for (auto& slot : rendered_) delete slot.load();
  if (face) {
    std::lock_guard guard(FreeType_Lock());
    FT_Done_Face(static_cast<FT_Face>(face));
  }
}

const Glyph& RealizedFont::Get_Glyph(uint8_t character) const {
  // Double-checked: this acquire load pairs with the release store below, so a reader that sees
  // the pointer also sees the filled glyph. The second check, under the lock, catches a glyph
  // stored by another thread while this one waited.
  if (const Glyph* glyph = rendered_[character].load(std::memory_order_acquire)) return *glyph;
  std::lock_guard guard(FreeType_Lock());
  if (const Glyph* glyph = rendered_[character].load(std::memory_order_relaxed)) return *glyph;
  auto glyph = std::make_unique<Glyph>();
  // Codes with no advance, and fonts without a face, get an empty glyph; it is cached like any
  // other, so the lookup is not retried.
  if (face && advances[character] > 0 && Load_Glyph(*this, glyph_indexes[character])) {
    FT_GlyphSlot slot = static_cast<FT_Face>(face)->glyph;
    if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph->left = slot->bitmap_left;
      glyph->top = slot->bitmap_top;
      glyph->width = static_cast<int>(bitmap.width);
      glyph->height = static_cast<int>(bitmap.rows);
      glyph->coverage.resize(static_cast<size_t>(glyph->width) * glyph->height);
      for (int y = 0; y < glyph->height; ++y) {
        // Rows are read at the bitmap's pitch, which can exceed the width. Mono rows hold eight
        // pixels per byte, most significant bit first. Both modes become 0..255 coverage in a
        // packed width x height array.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph->width; ++x) {
          uint8_t value = 0;
          if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
            value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            value = row[x];
          glyph->coverage[static_cast<size_t>(y) * glyph->width + x] = value;
        }
      }
    }
  }
  // Ownership passes to rendered_, and the destructor deletes it.
  const Glyph* result = glyph.release();
  rendered_[character].store(result, std::memory_order_release);
  return *result;
}

std::string Mapped_Family(const char* face_name) {
  // Reads at most LF_FACESIZE characters, since lfFaceName need not be terminated; a null name
  // becomes empty and gets the default.
  std::string name = face_name ? std::string(face_name, strnlen(face_name, LF_FACESIZE)) : std::string();
  name = Trim(name);
  static const std::map<std::string, std::string> kMapping = {
      {"ms sans serif", "Liberation Sans"},    {"ms shell dlg", "Liberation Sans"},
      {"ms shell dlg 2", "Liberation Sans"},   {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},        {"system", "Liberation Sans"},
      {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
      {"ms serif", "Liberation Serif"},        {"courier new", "Liberation Mono"},
      {"courier", "Liberation Mono"},          {"fixedsys", "Liberation Mono"},
      {"terminal", "Liberation Mono"}};
  const std::string key = Lower(name);
  // The listed system names map case-insensitively to fixed families. Other names are kept when
  // fontconfig has that family installed, and anything else gets the default sans.
  if (auto it = kMapping.find(key); it != kMapping.end()) return it->second;
  if (!name.empty()) {
    std::lock_guard guard(FreeType_Lock());
    if (Is_Installed(name)) return name;
  }
  return kDefaultSans;
}

std::shared_ptr<const RealizedFont> Realize_Font(const LOGFONTA& logfont) {
  const std::string family = Mapped_Family(logfont.lfFaceName);
  const int weight = logfont.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(logfont.lfWeight, 1, 1000);
  // The key uses the mapped family rather than the requested name, so names that map alike share
  // one font. The height is raw, while the weight and flags are normalised.
  const std::string key = Lower(family) + '|' + std::to_string(logfont.lfHeight) + '|' + std::to_string(weight) + '|' +
                          std::to_string(logfont.lfItalic != 0) + std::to_string(logfont.lfUnderline != 0) +
                          std::to_string(logfont.lfStrikeOut != 0) +
                          std::to_string(logfont.lfQuality == NONANTIALIASED_QUALITY);
  // Function statics are destroyed in the reverse order of their construction.
  FreeType_Lock();  // constructed before the cache, so it outlives the fonts
  static std::mutex cache_lock;
  static std::map<std::string, std::shared_ptr<const RealizedFont>> cache;
  {
    std::lock_guard guard(cache_lock);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Realizing happens outside the cache lock, so lookups of fonts already cached never wait on a
  // slow realization.
  std::shared_ptr<const RealizedFont> font;
  {
    std::lock_guard guard(FreeType_Lock());
    font = Realize(logfont, family);
  }
  std::lock_guard guard(cache_lock);
  // If another thread cached the same key meanwhile, try_emplace keeps that entry and returns it;
  // this font is freed with its last reference.
  return cache.try_emplace(key, font).first->second;
}

}  // namespace gdi::detail
