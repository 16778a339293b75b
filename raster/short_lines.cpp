#include "raster/short_lines.h"

#include "raster/framebuffer.h"
#include "raster/line_pixels.h"

namespace raster {

namespace {

constexpr int kSide = detail::kShortSide;

// Each line drawn once by the rasteriser itself, from a start far enough from every edge.
std::array<ShortLine, kSide * kSide> make_table() {
  std::array<ShortLine, kSide * kSide> table{};
  constexpr int x0 = kShortReach, y0 = kShortReach;
  constexpr int first = y0 * kWidth + x0;
  for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
    for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
      ShortLine& line = table[(dy + kShortReach) * kSide + dx + kShortReach];
      int n = 0;
      for_each_line_pixel(x0, y0, x0 + dx, y0 + dy,
                          [&](int at) { line.offsets[n++] = static_cast<int16_t>(at - first); });
      for (; n <= kShortReach; ++n) line.offsets[n] = line.offsets[n - 1];
    }
  }
  return table;
}

}  // namespace

// Made before main, so a look-up needs no check that it is there.
const std::array<ShortLine, kSide* kSide> detail::short_lines = make_table();

}  // namespace raster
