#pragma once
// Which pixels of the picture a line sets, and in what order: the one rasteriser behind
// both drawing a line and gathering the pixels of many.

#include <cstdint>
#include <cstdlib>

#include "raster/bresenham.h"
#include "raster/framebuffer.h"

namespace raster {

// The same steps as BresenhamLine::walk for a line wholly on the picture, as offsets into
// the row-major picture: from the first pixel, major_len + 1 pixels, each major_step apart,
// the minor step taken where the error term says.
template <typename Visit>
void step_through(int at, int major_len, int minor_len, int major_step, int minor_step,
                  Visit&& visit) {
  int error = 2 * minor_len - major_len;
  for (int n = 0; n <= major_len; ++n) {
    visit(at);
    if (error > 0) {
      at += minor_step;
      error -= 2 * major_len;
    }
    error += 2 * minor_len;
    at += major_step;
  }
}

// Calls visit(y * kWidth + x) for each pixel of the line that lies on the picture, from the
// first point's side. Coordinates beyond 16 bits could overflow the exact step arithmetic:
// such a line has no pixels.
template <typename Visit>
void for_each_line_pixel(int x1, int y1, int x2, int y2, Visit&& visit) {
  constexpr auto fits_16_bits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
  constexpr auto on_picture = [](int x, int y) {
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
  };
  if (!fits_16_bits(x1) || !fits_16_bits(y1) || !fits_16_bits(x2) || !fits_16_bits(y2)) return;
  if (on_picture(x1, y1) && on_picture(x2, y2)) {
    // Nothing to clip: the steps go straight through the pixels.
    const int first = y1 * kWidth + x1;
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // A segment from a point to itself, a quarter of the waveform trace's: its one pixel.
    if ((dx | dy) == 0) {
      visit(first);
      return;
    }
    const int x_step = dx < 0 ? -1 : 1;
    const int y_step = dy < 0 ? -kWidth : kWidth;
    if (std::abs(dx) >= std::abs(dy)) {
      step_through(first, std::abs(dx), std::abs(dy), x_step, y_step, visit);
    } else {
      step_through(first, std::abs(dy), std::abs(dx), y_step, x_step, visit);
    }
    return;
  }
  const BresenhamLine bresenham(x1, y1, x2, y2);
  bresenham.walk(bresenham.visible(kWidth, kHeight), [&](int x, int y) { visit(y * kWidth + x); });
}

}  // namespace raster
