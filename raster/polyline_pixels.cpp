#include "raster/polyline_pixels.h"

#include <cstring>

#include "raster/line_pixels.h"

namespace raster {

bool PolylinePixels::holds(const Point* points, size_t count) const {
  return count == points_.size() &&
         (count == 0 || std::memcmp(points, points_.data(), count * sizeof(Point)) == 0);
}

void PolylinePixels::draw(const Point* points, size_t count, uint8_t color, Framebuffer& picture) {
  if (!holds(points, count)) {
    points_.assign(points, points + count);
    gathered_ = false;
    picture.lines_through(points, count, color);
    return;
  }
  if (!gathered_) gather(points, count);
  picture.fill(offsets_.data(), offsets_.size(), color);
}

void PolylinePixels::gather(const Point* points, size_t count) {
  points_.assign(points, points + count);
  gathered_ = true;
  offsets_.clear();
  for (size_t i = 1; i < count; ++i) {
    for_each_line_pixel(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, [&](int at) {
      uint64_t& word = taken_[static_cast<size_t>(at) / 64];
      const uint64_t bit = uint64_t{1} << (at % 64);
      if ((word & bit) == 0) {
        word |= bit;
        offsets_.push_back(static_cast<uint32_t>(at));
      }
    });
  }
  // Only the words that were set need clearing for the next gathering.
  for (const uint32_t at : offsets_) taken_[at / 64] = 0;
}

}  // namespace raster
