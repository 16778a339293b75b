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
  // Rounding to the nearest integer and stepping back toward zero truncates exactly
  // without switching the x87 rounding mode, which a plain conversion does every time.
  long double whole = __builtin_rintl(value);
  if (value > 0 && whole > value) whole -= 1;
  if (value < 0 && whole < value) whole += 1;
  // A whole number of this size is exact as a double, whose conversion needs no mode switch.
  return static_cast<int16_t>(static_cast<int>(static_cast<double>(whole)));
}
