#pragma once
// The pixels of every short line, worked out when the program is built. A line wholly on the
// picture sets the same pixels wherever it starts, relative to its first one, so a line whose far
// end lies within kShortReach pixels of its start in both x and y can be set by looking them up:
// the waveform trace is thousands of such lines of one to a few pixels.

#include <array>
#include <cstdint>

#include "raster/framebuffer.h"
#include "raster/line_steps.h"

namespace raster {

inline constexpr int kShortReach = 7;

struct ShortLine {
  // From the first pixel, in the order the rasteriser steps; after the last pixel its
  // offset repeats, so setting all of them sets the line's pixels and nothing else.
  std::array<int16_t, kShortReach + 1> offsets;
};

namespace detail {

inline constexpr int kShortSide = 2 * kShortReach + 1;

// Each line stepped through once by the rasteriser's own steps, when the program is built.
constexpr std::array<ShortLine, kShortSide * kShortSide> make_short_lines() {
  constexpr auto magnitude = [](int v) { return v < 0 ? -v : v; };
  std::array<ShortLine, kShortSide * kShortSide> table{};
  for (int dy = -kShortReach; dy <= kShortReach; ++dy) {
    for (int dx = -kShortReach; dx <= kShortReach; ++dx) {
      ShortLine& line = table[(dy + kShortReach) * kShortSide + dx + kShortReach];
      int n = 0;
      const auto put = [&](int at) { line.offsets[n++] = static_cast<int16_t>(at); };
      const int x_step = dx < 0 ? -1 : 1;
      const int y_step = dy < 0 ? -kWidth : kWidth;
      if (magnitude(dx) >= magnitude(dy)) {
        step_through(0, magnitude(dx), magnitude(dy), x_step, y_step, put);
      } else {
        step_through(0, magnitude(dy), magnitude(dx), y_step, x_step, put);
      }
      for (; n <= kShortReach; ++n) line.offsets[n] = line.offsets[n - 1];
    }
  }
  return table;
}

inline constexpr std::array<ShortLine, kShortSide* kShortSide> kShortLines = make_short_lines();

}  // namespace detail

// The table's precondition: a line that reaches no farther than this, each way.
constexpr bool fits_short_line(int dx, int dy) {
  return dx >= -kShortReach && dx <= kShortReach && dy >= -kShortReach && dy <= kShortReach;
}

// Needs fits_short_line(dx, dy).
constexpr const ShortLine& short_line(int dx, int dy) {
  return detail::kShortLines[(dy + kShortReach) * detail::kShortSide + dx + kShortReach];
}

}  // namespace raster
