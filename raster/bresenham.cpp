#include "raster/bresenham.h"

#include <algorithm>
#include <cstdlib>

namespace raster {
namespace {

int64_t direction(int64_t d) {
  return d < 0 ? -1 : 1;
}

// Numerator and denominator are not negative, denominator positive.
int64_t ceil_div(int64_t num, int64_t den) {
  return (num + den - 1) / den;
}

// The step range where start + dir * offset lies in [0, limit), for offsets in [0, max_offset].
BresenhamLine::Span offsets_inside(int64_t start, int64_t dir, int64_t limit, int64_t max_offset) {
  int64_t low = dir > 0 ? -start : start - (limit - 1);
  int64_t high = dir > 0 ? limit - 1 - start : start;
  return {std::max<int64_t>(low, 0), std::min(high, max_offset)};
}

}  // namespace

BresenhamLine::BresenhamLine(int x1, int y1, int x2, int y2) {
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  x_major_ = std::llabs(dx) >= std::llabs(dy);
  major0_ = x_major_ ? x1 : y1;
  minor0_ = x_major_ ? y1 : x1;
  major_len_ = std::llabs(x_major_ ? dx : dy);
  minor_len_ = std::llabs(x_major_ ? dy : dx);
  major_dir_ = direction(x_major_ ? dx : dy);
  minor_dir_ = direction(x_major_ ? dy : dx);
}

int64_t BresenhamLine::minor_offset(int64_t step) const {
  if (major_len_ == 0) return 0;
  return (2 * minor_len_ * step + major_len_ - 1) / (2 * major_len_);
}

BresenhamLine::Span BresenhamLine::steps_with_minor_offset(int64_t low, int64_t high) const {
  // The offset never decreases along the line and runs from 0 to minor_len_; where it moves at
  // all, minor_len_ > 0, which keeps the divisions below defined.
  if (low > high || high < 0 || low > minor_len_) return {1, 0};
  // offset(i) >= low  <=>  2 minor i >= 2 major low - major + 1
  const int64_t first =
      low <= 0 ? 0 : ceil_div(2 * major_len_ * low - major_len_ + 1, 2 * minor_len_);
  // offset(i) <= high  <=>  2 minor i <= 2 major high + major
  const int64_t last =
      high >= minor_len_ ? major_len_ : (2 * major_len_ * high + major_len_) / (2 * minor_len_);
  return {first, last};
}

BresenhamLine::Span BresenhamLine::visible(int width, int height) const {
  const int64_t major_limit = x_major_ ? width : height;
  const int64_t minor_limit = x_major_ ? height : width;
  const Span by_major = offsets_inside(major0_, major_dir_, major_limit, major_len_);
  const Span minor_ok = offsets_inside(minor0_, minor_dir_, minor_limit, minor_len_);
  const Span by_minor = steps_with_minor_offset(minor_ok.first, minor_ok.last);
  return {std::max(by_major.first, by_minor.first), std::min(by_major.last, by_minor.last)};
}

}  // namespace raster
