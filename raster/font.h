#pragma once
// The 8 x 8 bitmap font of the picture's text.

#include <array>
#include <cstdint>

namespace raster {

inline constexpr int kGlyphSize = 8;

// Rows top to bottom, leftmost pixel in bit 7.
using Glyph = std::array<uint8_t, kGlyphSize>;

// The glyph of a printable ASCII byte (' ' to '~'); nullptr for any other byte, which the
// picture leaves as an empty cell.
const Glyph* glyph(unsigned char c);

}  // namespace raster
