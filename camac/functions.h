#pragma once
// The CAMAC function codes this system sends: the meanings the standard gives them.

#include <cstdint>

namespace camac {

inline constexpr int16_t kReadFunction = 0;       // F0: read group-1 register
inline constexpr int16_t kTestLamFunction = 8;    // F8: test LAM
inline constexpr int16_t kClearLamFunction = 10;  // F10: clear LAM
inline constexpr int16_t kWriteFunction = 16;     // F16: overwrite group-1 register

}  // namespace camac
