#pragma once
// The pixels of every short line, worked out once. A line wholly on the picture sets the
// same pixels wherever it starts, relative to its first one, so a line whose far end lies
// within kShortReach pixels of its start in both x and y can be set by looking them up:
// the waveform trace is thousands of such lines of one to a few pixels.

#include <array>
#include <cstdint>

namespace raster {

inline constexpr int kShortReach = 7;

struct ShortLine {
  // From the first pixel, in the order the rasteriser steps; after the last pixel its
  // offset repeats, so setting all of them sets the line's pixels and nothing else.
  std::array<int16_t, kShortReach + 1> offsets;
};

namespace detail {
inline constexpr int kShortSide = 2 * kShortReach + 1;
extern const std::array<ShortLine, kShortSide * kShortSide> short_lines;
}  // namespace detail

// Needs |dx| <= kShortReach and |dy| <= kShortReach.
inline const ShortLine& short_line(int dx, int dy) {
  return detail::short_lines[(dy + kShortReach) * detail::kShortSide + dx + kShortReach];
}

}  // namespace raster
