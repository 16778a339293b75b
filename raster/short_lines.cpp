#include "raster/short_lines.h"

#include <cstdlib>

#include "raster/framebuffer.h"
#include "raster/line_pixels.h"

namespace raster {

namespace {

constexpr int kSide = detail::kShortSide;

// Each line stepped through once by the rasteriser's own steps.
std::array<ShortLine, kSide * kSide> make_table() {
  std::array<ShortLine, kSide * kSide> table{};
  for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
    for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
      ShortLine& line = table[(dy + kShortReach) * kSide + dx + kShortReach];
      int n = 0;
      const auto put = [&](int at) { line.offsets[n++] = static_cast<int16_t>(at); };
      const int x_step = dx < 0 ? -1 : 1;
      const int y_step = dy < 0 ? -kWidth : kWidth;
      if (std::abs(dx) >= std::abs(dy)) {
        step_through(0, std::abs(dx), std::abs(dy), x_step, y_step, put);
      } else {
        step_through(0, std::abs(dy), std::abs(dx), y_step, x_step, put);
      }
      for (; n <= kShortReach; ++n) line.offsets[n] = line.offsets[n - 1];
    }
  }
  return table;
}

}  // namespace

// Made before main, so a look-up needs no check that it is there.
const std::array<ShortLine, kSide* kSide> detail::short_lines = make_table();

}  // namespace raster
