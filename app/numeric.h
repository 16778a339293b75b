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
  return static_cast<int16_t>(value);
}
