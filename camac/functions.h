#pragma once
// The CAMAC function codes this system sends, with the meanings the standard gives them,
// and the standard's classes of function codes, which decide whether a cycle carries data
// and which way.

#include <cstdint>

namespace camac {

inline constexpr int16_t kReadFunction = 0;       // F0: read group-1 register
inline constexpr int16_t kTestLamFunction = 8;    // F8: test LAM
inline constexpr int16_t kClearLamFunction = 10;  // F10: clear LAM
inline constexpr int16_t kWriteFunction = 16;     // F16: overwrite group-1 register

enum class FunctionClass { kRead, kWrite, kControl, kInvalid };

// By the signed value: 0-7 read (the module delivers a word), 16-23 write (the card sends
// one), 8-15 and 24-31 control (no data), anything else is no function code.
constexpr FunctionClass classify(int16_t F) {
  if (F >= 0 && F <= 7) return FunctionClass::kRead;
  if (F >= 16 && F <= 23) return FunctionClass::kWrite;
  if (F >= 8 && F <= 31) return FunctionClass::kControl;
  return FunctionClass::kInvalid;
}

constexpr bool is_read(int16_t F) {
  return classify(F) == FunctionClass::kRead;
}
constexpr bool is_write(int16_t F) {
  return classify(F) == FunctionClass::kWrite;
}

}  // namespace camac
