#include "raster/framebuffer.h"

#include <cstdint>
#include <cstdlib>

#include "raster/bresenham.h"
#include "raster/font.h"

namespace raster {
namespace {

constexpr bool on_picture(int x, int y) {
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

constexpr bool fits_16_bits(int v) {
  return v >= INT16_MIN && v <= INT16_MAX;
}

}  // namespace

void Framebuffer::clear() {
  pixels_.fill(0);
}

void Framebuffer::plot(int x, int y, uint8_t color) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[y * kWidth + x] = color & kColorMask;
}

// The same line as BresenhamLine walks, for end points on the picture: nothing to clip, so
// the steps go straight through the pixels.
void Framebuffer::line_inside(int x1, int y1, int x2, int y2, uint8_t color) {
  uint8_t* first = pixels_.data() + y1 * kWidth + x1;
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  // A segment from a point to itself, a quarter of the waveform trace's: its one pixel.
  if ((dx | dy) == 0) {
    *first = color;
    return;
  }
  const int x_step = dx < 0 ? -1 : 1;
  const int y_step = dy < 0 ? -kWidth : kWidth;
  if (std::abs(dx) >= std::abs(dy)) {
    step_through(first, std::abs(dx), std::abs(dy), x_step, y_step, color);
  } else {
    step_through(first, std::abs(dy), std::abs(dx), y_step, x_step, color);
  }
}

void Framebuffer::line(int x1, int y1, int x2, int y2, uint8_t color) {
  // Screen coordinates are 16-bit; wider ones could overflow the exact step arithmetic, so
  // such a line is not drawn at all.
  if (!fits_16_bits(x1) || !fits_16_bits(y1) || !fits_16_bits(x2) || !fits_16_bits(y2)) return;
  if (on_picture(x1, y1) && on_picture(x2, y2)) {
    line_inside(x1, y1, x2, y2, color & kColorMask);
    return;
  }
  const BresenhamLine bresenham(x1, y1, x2, y2);
  bresenham.walk(bresenham.visible(kWidth, kHeight), [&](int x, int y) { plot(x, y, color); });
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
