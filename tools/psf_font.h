#pragma once
// Reading the printable ASCII glyphs out of an 8 x 8 PSF1 console font, and writing them as
// C++ initialiser rows for the rasteriser's font table.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tools {

inline constexpr int kFirstPrintable = 32;  // ' '
inline constexpr int kLastPrintable = 126;  // '~'
inline constexpr int kPrintableCount = kLastPrintable - kFirstPrintable + 1;

using Glyph = std::array<uint8_t, 8>;  // rows top to bottom, leftmost pixel in the high bit
using AsciiGlyphs = std::array<Glyph, kPrintableCount>;

// The glyph of every code point from ' ' to '~', found through the font's unicode table (console
// fonts do not keep ASCII at its own positions as a rule). Fails with a reason in *error for
// anything but an 8 x 8 PSF1 font with a table that covers all of them.
std::optional<AsciiGlyphs> ascii_glyphs_from_psf1(std::span<const uint8_t> font,
                                                  std::string* error);

// One "{0x.., ...}," line per glyph, ' ' first, under a comment naming the source font.
std::string glyph_table_source(const AsciiGlyphs& glyphs, std::string_view font_name);

}  // namespace tools
