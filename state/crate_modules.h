#pragma once
// The two modules the readout drives, as the crate sees them: the transient recorder at
// station 17 (12-bit codes, a memory of 4096 words) and, at station 11, the module that
// signals the trigger. The readout sends these words and tests these bits; whatever
// stands in for the modules answers them.

#include <cstdint>

namespace acquire {

// The crate both modules sit in, selected once at start-up.
inline constexpr int16_t kCrate = 0;

namespace recorder {

inline constexpr int16_t kStation = 17;

// Subaddresses, with the functions the readout uses at each.
// F0: the word at the memory address, which then moves on by one. F8: test LAM (Q while
// it is set). F10: clear the LAM.
inline constexpr int16_t kData = 0;
inline constexpr int16_t kCommand = 1;  // F16: kStop or kArm
inline constexpr int16_t kAddress = 2;  // F16: the memory address; 0 rewinds the memory
inline constexpr int16_t kLimits = 3;   // F16: the limits word; F0 reads it back
inline constexpr int16_t kStart = 5;    // F16 kStartWord: the LAM follows a record taken
inline constexpr int16_t kControl = 7;  // F16: the control word

// Words of the command subaddress.
inline constexpr uint16_t kStop = 1;
inline constexpr uint16_t kArm = 4;  // the trigger then starts the conversion
inline constexpr uint16_t kStartWord = 1;

inline constexpr uint16_t kLimitsWord = 0x0115;
// Set in the limits read back when the recorder does not accept them: the recorder's own
// verdict, not part of the limits.
inline constexpr uint16_t kWrongLimitsBit = 0x0800;

// What a code means: code 2048 is 0 V and each step is 5 mV.
inline constexpr int kZeroVoltCode = 2048;
inline constexpr float kVoltsPerCode = 0.005f;

// A code in volts, as every record is shown and tabled: the difference and the product are
// exact in double, and the one rounding is to float.
inline float volts_of(uint16_t code) {
  return static_cast<float>((code - double{kZeroVoltCode}) * static_cast<double>(kVoltsPerCode));
}

}  // namespace recorder

namespace trigger {

inline constexpr int16_t kStation = 11;
// F0: reads 1 once the recorder is armed and falls back to 0 when the trigger has come.
inline constexpr int16_t kWord = 0;

}  // namespace trigger

}  // namespace acquire
