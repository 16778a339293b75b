#include "raster/font.h"

namespace raster {
namespace {

constexpr unsigned char kFirst = ' ';
constexpr unsigned char kLast = '~';

// Generated at build time from a console font of the system.
constexpr std::array<Glyph, kLast - kFirst + 1> kGlyphs = {{
#include "font_glyphs.inc"
}};

}  // namespace

const Glyph* glyph(unsigned char c) {
  if (c < kFirst || c > kLast) return nullptr;
  return &kGlyphs[c - kFirst];
}

}  // namespace raster
