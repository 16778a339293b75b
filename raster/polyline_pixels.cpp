/*
 * Draws a polyline, keeping its points so that a repeat can be set from a sorted list of pixel
 * offsets. Colour is no part of the comparison, so the same points in another colour reuse the
 * list.
 */
#include "raster/polyline_pixels.h"

#include <bit>
#include <cstring>
#include <utility>

#include "raster/fast_paths.h"
#include "raster/line_pixels.h"

namespace raster {

bool PolylinePixels::holds(const Point* points, size_t count) const {
  // Point is two int16_t with no padding, so equal bytes mean equal points; an empty run skips
  // memcmp, as its pointers may be null.
  return count == points_.size() &&
         (count == 0 || std::memcmp(points, points_.data(), count * sizeof(Point)) == 0);
}

void PolylinePixels::draw(const Point* points, size_t count, uint8_t color, Framebuffer& picture) {
  if constexpr (!kFastPaths) {
    picture.lines_through(points, count, color);
    return;
  }
  if (!holds(points, count)) {
    points_.assign(points, points + count);
    // offsets_ still belongs to the previous points, so it must not be used until gather has run
    // again.
    gathered_ = false;
    picture.lines_through(points, count, color);
    return;
  }
  if (!gathered_) gather();
  picture.fill(offsets_.data(), offsets_.size(), color);
}

void PolylinePixels::gather() {
  gathered_ = true;
  for (size_t i = 1; i < points_.size(); ++i) {
    const Point from = points_[i - 1], to = points_[i];
    for_each_line_pixel(from.x, from.y, to.x, to.y, [&](int at) {
      // Offset 130 is bit 2 of word 2; a pixel shared by several lines sets the same bit again.
      taken_[static_cast<size_t>(at) / 64] |= uint64_t{1} << (at % 64);
    });
  }
  // The pixels in the picture's order, which setting them walks through the memory once;
  // each word read is cleared for the next gathering.
  offsets_.clear();
  for (size_t word = 0; word < taken_.size(); ++word) {
    for (uint64_t bits = std::exchange(taken_[word], 0); bits != 0; bits &= bits - 1)
      offsets_.push_back(static_cast<uint32_t>(word * 64 + std::countr_zero(bits)));
  }
}

}  // namespace raster
