#pragma once
// Turning a floating value into a 16-bit integer the way the system does: truncation
// toward zero. Values beyond the 16-bit range (and NaN, as 0) are clamped, since the
// bare conversion would be undefined.

#include <cmath>
#include <cstdint>
#include <limits>

// The exactness rule of every picture: sums and products are formed in x87 extended
// precision (long double, 64-bit mantissa) and rounded only where a value is stored in a
// float, a double or a 16-bit integer (the last by truncation toward zero). Every pixel
// depends on it, so a build whose long double is anything else must not build at all.
static_assert(std::numeric_limits<long double>::digits == 64,
              "camview needs x87 80-bit long double to draw its pictures exactly");

inline int16_t trunc16(long double value) {
  if (std::isnan(value)) return 0;
  if (value >= 32767.0L) return INT16_MAX;
  if (value <= -32768.0L) return INT16_MIN;
  // Through a double, whose conversion needs no switch of the x87 rounding mode (a plain
  // conversion of a long double makes one every time). Rounding to a double can only cross
  // a whole number by landing on it; then the long double says which side it came from.
  const auto rounded = static_cast<double>(value);
  int whole = static_cast<int>(rounded);
  if (whole == rounded) {
    if (value > 0 && value < rounded) --whole;
    if (value < 0 && value > rounded) ++whole;
  }
  return static_cast<int16_t>(whole);
}
