#include "raster/framebuffer.h"

#include <cstdint>
#include <cstdlib>

#include "raster/font.h"
#include "raster/line_pixels.h"

namespace raster {

void Framebuffer::clear() {
  pixels_.fill(0);
}

void Framebuffer::plot(int x, int y, uint8_t color) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[y * kWidth + x] = color & kColorMask;
}

void Framebuffer::line(int x1, int y1, int x2, int y2, uint8_t color) {
  const uint8_t c = color & kColorMask;
  for_each_line_pixel(x1, y1, x2, y2, [&](int at) { pixels_[at] = c; });
}

void Framebuffer::fill(const uint32_t* offsets, size_t count, uint8_t color) {
  const uint8_t c = color & kColorMask;
  for (size_t i = 0; i < count; ++i) pixels_[offsets[i]] = c;
}

void Framebuffer::text(int x, int y, std::string_view text, uint8_t color) {
  if (y >= kHeight || int64_t{y} + kGlyphSize <= 0) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t cell_x = x + static_cast<int64_t>(i) * kGlyphSize;
    if (cell_x >= kWidth) break;
    if (cell_x + kGlyphSize <= 0) continue;
    const Glyph* g = glyph(static_cast<unsigned char>(text[i]));
    if (!g) continue;
    for (int row = 0; row < kGlyphSize; ++row) {
      for (int col = 0; col < kGlyphSize; ++col) {
        if ((*g)[row] & (0x80 >> col)) plot(static_cast<int>(cell_x) + col, y + row, color);
      }
    }
  }
}

}  // namespace raster
