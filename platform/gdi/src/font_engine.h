#pragma once
// Fonts realized through fontconfig and FreeType: a logical font description becomes a face
// file and a pixel size, and its 256 Windows-1252 glyphs are rendered once into coverage
// bitmaps. Realized fonts are shared and cached by face and size, and never change, so any
// thread may draw with them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/wingdi.h"

namespace gdi::detail {

struct Glyph {
  int left = 0;  // ink offset from the pen position
  int top = 0;   // ink rows above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0..255
};

struct RealizedFont {
  std::string family;  // the installed family used
  std::string file;
  int em = 0;  // pixel size
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int average_width = 0;
  int max_width = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  bool fixed_pitch = false;
  int underline_position = 0;  // rows below the baseline of the underline's top
  int underline_thickness = 1;
  int strike_position = 0;  // rows above the baseline of the strike-out's top
  // Whole pixels, the same for measuring and drawing.
  std::array<int, 256> advances{};

  RealizedFont() = default;
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;
  ~RealizedFont();

  int Height() const { return ascent + descent; }
  // The character's coverage, rendered on first use.
  const Glyph& Get_Glyph(uint8_t character) const;

  // Kept for rendering glyphs on first use (FreeType face and its load settings).
  void* face = nullptr;
  int load_flags = 0;
  bool mono = false;
  bool embolden = false;
  bool oblique = false;
  std::array<uint32_t, 256> glyph_indexes{};

 private:
  mutable std::array<std::atomic<const Glyph*>, 256> rendered_{};
};

// The family fontconfig is asked for: the system's faces map to installed metric-compatible
// ones, and an unknown face to the default sans face.
std::string Mapped_Family(const char* face_name);

// The realized font for a description; never null (a font with no glyphs when no font at all is
// installed).
std::shared_ptr<const RealizedFont> Realize_Font(const LOGFONTA& logfont);

}  // namespace gdi::detail
