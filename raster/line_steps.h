#pragma once
// The Bresenham steps of a line wholly on the picture.

namespace raster {

// The same steps as BresenhamLine::walk for a line wholly on the picture, as offsets into
// the row-major picture: from the first pixel, major_len + 1 pixels, each major_step apart,
// the minor step taken where the error term says.
template <typename Visit>
constexpr void step_through(int at, int major_len, int minor_len, int major_step, int minor_step,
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

}  // namespace raster
