#pragma once
// Turning a floating value into a 16-bit integer the way the system does: truncation
// toward zero. Values beyond the 16-bit range (and NaN, as 0) are clamped, since the
// bare conversion would be undefined.

#include <cmath>
#include <cstdint>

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
