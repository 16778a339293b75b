#pragma once
// The rasteriser's line: the classic integer Bresenham line, stepped only over the part that
// lies on the picture.
//
// From (x1, y1) to (x2, y2) the line steps one pixel at a time along its major axis (x when
// |dx| >= |dy|, else y), from the first point to the second: |major| + 1 pixels, so a line from
// a point to itself is one pixel. The error term starts at 2|minor| - |major|; after each pixel,
// if it is positive the minor coordinate moves one pixel towards the second point and the term
// drops by 2|major|, and then it grows by 2|minor|. Step i thus lies at minor offset
// floor((2|minor| i + |major| - 1) / (2|major|)): the nearest pixel to the ideal line, exact
// halves going towards the first point.
//
// Clipping works on the step index: the steps whose pixels fall inside the picture form one
// range, found by division, and the walk starts at its first step with the error term that the
// full walk would have there. Far-off end points therefore cost nothing, and the pixels are
// exactly those of the unclipped line that fall inside. All arithmetic is 64-bit, exact for
// coordinates of magnitude below 2^29.

#include <cstdint>

namespace raster {

// The same steps as BresenhamLine::walk for a line wholly on a row-major picture: from its
// first pixel, major_len + 1 pixels, each major_step apart, the minor step taken where the
// error term says.
inline void step_through(uint8_t* pixel, int major_len, int minor_len, int major_step,
                         int minor_step, uint8_t color) {
  int error = 2 * minor_len - major_len;
  for (int n = 0; n <= major_len; ++n) {
    *pixel = color;
    if (error > 0) {
      pixel += minor_step;
      error -= 2 * major_len;
    }
    error += 2 * minor_len;
    pixel += major_step;
  }
}

class BresenhamLine {
 public:
  // Inclusive range of step indices; empty when first > last.
  struct Span {
    int64_t first;
    int64_t last;
    bool empty() const { return first > last; }
    int64_t size() const { return empty() ? 0 : last - first + 1; }
  };

  BresenhamLine(int x1, int y1, int x2, int y2);

  // The steps whose pixels lie in [0, width) x [0, height).
  Span visible(int width, int height) const;

  // Calls plot(x, y) for the steps of span in order, from the first point's side.
  template <typename Plot>
  void walk(Span span, Plot&& plot) const {
    if (span.empty()) return;
    int64_t minor_steps = minor_offset(span.first);
    int64_t error = 2 * minor_len_ * (span.first + 1) - major_len_ - 2 * major_len_ * minor_steps;
    int64_t major = major0_ + major_dir_ * span.first;
    int64_t minor = minor0_ + minor_dir_ * minor_steps;
    for (int64_t step = span.first; step <= span.last; ++step) {
      if (x_major_) {
        plot(static_cast<int>(major), static_cast<int>(minor));
      } else {
        plot(static_cast<int>(minor), static_cast<int>(major));
      }
      if (error > 0) {
        minor += minor_dir_;
        error -= 2 * major_len_;
      }
      error += 2 * minor_len_;
      major += major_dir_;
    }
  }

 private:
  // How far the minor coordinate has moved at this step.
  int64_t minor_offset(int64_t step) const;
  // The steps whose minor offset lies in [low, high].
  Span steps_with_minor_offset(int64_t low, int64_t high) const;

  bool x_major_;
  int64_t major0_, minor0_;        // the first point
  int64_t major_len_, minor_len_;  // |d| along each axis
  int64_t major_dir_, minor_dir_;  // +1 or -1
};

}  // namespace raster
