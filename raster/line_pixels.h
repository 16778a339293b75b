#pragma once
// Which pixels of the picture a line sets, and in what order: the one rasteriser behind
// both drawing a line and gathering the pixels of many.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "raster/bresenham.h"
#include "raster/fast_paths.h"
#include "raster/framebuffer.h"
#include "raster/line_steps.h"
#include "raster/short_lines.h"

namespace raster {

// The same pixels as step_through, a run at a time: the pixels that share a minor
// coordinate lie next to each other along the major axis, and a caller can set such a run
// faster than pixel by pixel, with no error test between its pixels. Calls
// run(first, count, least) for each run in order, from the first point's side: count pixels
// from first, major_step apart, where count is least or least + 1. The line must move along
// its minor axis (minor_len > 0).
//
// With m = minor_len, M = major_len and q = M / m, the error term e grows by 2m a pixel and
// the minor step comes after the first pixel at which e > 0. A run that starts at error e
// thus has -e / (2m) + 2 pixels when e <= 0 (1 when e > 0), and the next one starts at error
// e + 2m count - 2M. The first run starts at 2m - M and so has M / (2m) + 1 = q / 2 + 1
// pixels. Every later run starts at an error in (2m - 2M, 4m - 2M], and so has q pixels, or
// q + 1 where e + 2m (q - 1) <= 0. The last run, at minor offset m, is what is left of the
// M + 1 pixels.
template <typename Run>
void run_through(int at, int major_len, int minor_len, int major_step, int minor_step, Run&& run) {
  const int q = major_len / minor_len;
  int count = q / 2 + 1;
  int left = major_len + 1 - count;
  run(at, count, count);
  at += count * major_step + minor_step;
  // The error at the second run, less the threshold: negative where a run has q + 1 pixels.
  int over = 2 * minor_len - major_len + 2 * minor_len * count - 2 * major_len +
             2 * minor_len * (q - 1) - 1;
  for (int k = 1; k < minor_len; ++k) {
    // All ones for a run of q + 1 pixels, else 0: a mask rather than a branch, because
    // which of the two lengths comes next is as good as random to the branch predictor.
    const int longer = over >> 31;
    count = q - longer;
    run(at, count, q);
    left -= count;
    at += count * major_step + minor_step;
    over += 2 * minor_len * q - 2 * major_len + (2 * minor_len & longer);
  }
  run(at, left, left);
}

// Lines whose runs are mostly single pixels cost less pixel by pixel.
inline constexpr int kShortestRun = 2;

// A line wholly on the picture and longer than a short line, from the pixel at first.
// Kept out of line so that a short line, most of the calls, pays for none of the registers
// that this needs; pixels is a copy, whose members can stay in registers.
template <typename Pixels>
[[gnu::noinline]] void long_line_runs(int first, int dx, int dy, int x_step, int y_step,
                                      Pixels pixels) {
  const bool x_major = dx >= dy;
  const int major_len = x_major ? dx : dy;
  const int minor_len = x_major ? dy : dx;
  const int major_step = x_major ? x_step : y_step;
  const int minor_step = x_major ? y_step : x_step;
  if (major_len < kShortestRun * minor_len) {
    step_through(first, major_len, minor_len, major_step, minor_step,
                 [&](int at) { pixels.one(at); });
  } else if (minor_len == 0) {
    pixels.runs(major_step, major_len + 1,
                [&](auto&& run) { run(first, major_len + 1, major_len + 1); });
  } else {
    pixels.runs(major_step, major_len / minor_len, [&](auto&& run) {
      run_through(first, major_len, minor_len, major_step, minor_step, run);
    });
  }
}

// The fast path for a line wholly on the picture, from the pixel at first: a short line
// looked up, a longer one a run at a time.
template <typename Pixels>
void line_runs_fast(int first, int dx, int dy, Pixels& pixels) {
  // Stepping through a few pixels costs a mispredicted branch or two for the error test
  // and the end, and a trace like noise gives the branch predictor nothing to learn.
  if (fits_short_line(dx, dy)) [[likely]] {
    pixels.short_line(first, short_line(dx, dy).offsets.data(),
                      std::max(std::abs(dx), std::abs(dy)) + 1);
  } else {
    long_line_runs(first, std::abs(dx), std::abs(dy), dx < 0 ? -1 : 1, dy < 0 ? -kWidth : kWidth,
                   pixels);
  }
}

// Its plain twin: the Bresenham steps, one pixel at a time.
template <typename Pixels>
void line_steps_plain(int first, int dx, int dy, Pixels& pixels) {
  const int x_step = dx < 0 ? -1 : 1;
  const int y_step = dy < 0 ? -kWidth : kWidth;
  const auto one = [&](int at) { pixels.one(at); };
  if (std::abs(dx) >= std::abs(dy)) {
    step_through(first, std::abs(dx), std::abs(dy), x_step, y_step, one);
  } else {
    step_through(first, std::abs(dy), std::abs(dx), y_step, x_step, one);
  }
}

// Hands each pixel of the line that lies on the picture to pixels, from the first point's
// side: pixels.one(at) for a pixel at offset at = y * kWidth + x, pixels.short_line(first,
// offsets, count) for a line of count pixels at first + offsets[n] (see ShortLine), and for
// a line set a run at a time pixels.runs(major_step, q, walk), where walk(run) calls run as
// run_through does and q is the count of all but the first and last run, or one less: a
// setter of runs can pick its way of setting them once a line. Coordinates beyond 16 bits
// could overflow the exact step arithmetic: such a line has no pixels.
template <typename Pixels>
void for_each_line_run(int x1, int y1, int x2, int y2, Pixels& pixels) {
  constexpr auto on_picture = [](int x, int y) {
    return static_cast<unsigned>(x) < kWidth && static_cast<unsigned>(y) < kHeight;
  };
  if (on_picture(x1, y1) && on_picture(x2, y2)) {
    // Nothing to clip: the steps go straight through the pixels.
    if constexpr (kFastPaths) {
      line_runs_fast(y1 * kWidth + x1, x2 - x1, y2 - y1, pixels);
    } else {
      line_steps_plain(y1 * kWidth + x1, x2 - x1, y2 - y1, pixels);
    }
    return;
  }
  constexpr auto fits_16_bits = [](int v) { return v >= INT16_MIN && v <= INT16_MAX; };
  if (!fits_16_bits(x1) || !fits_16_bits(y1) || !fits_16_bits(x2) || !fits_16_bits(y2)) return;
  const BresenhamLine bresenham(x1, y1, x2, y2);
  bresenham.walk(bresenham.visible(kWidth, kHeight),
                 [&](int x, int y) { pixels.one(y * kWidth + x); });
}

// The pixels of runs handed on one at a time.
template <typename Visit>
struct EachPixel {
  Visit& visit;
  void one(int at) { visit(at); }
  void short_line(int first, const int16_t* offsets, int count) {
    for (int n = 0; n < count; ++n) visit(first + offsets[n]);
  }
  template <typename Walk>
  void runs(int step, int /*q*/, Walk&& walk) {
    walk([&](int first, int count, int /*least*/) {
      for (int n = 0; n < count; ++n, first += step) visit(first);
    });
  }
};

// Calls visit(y * kWidth + x) for each pixel of the line that lies on the picture, in the
// order of for_each_line_run.
template <typename Visit>
void for_each_line_pixel(int x1, int y1, int x2, int y2, Visit&& visit) {
  EachPixel<Visit> each{visit};
  for_each_line_run(x1, y1, x2, y2, each);
}

}  // namespace raster
