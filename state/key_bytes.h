#pragma once
// The key bytes of the console, as getch delivers them and the loops compare them. A key
// with a character arrives as that byte; an extended key arrives as a 0 byte and then its
// scan code. The arrows' scan codes are the letters H, P, K and M, so typing one of those
// letters acts as the arrow: the loops compare the second byte alone.

#include <cstdint>

namespace key {

inline constexpr uint8_t kExtended = 0;  // the first byte of an extended key

// Scan codes, the second byte of an extended key.
inline constexpr uint8_t kUp = 'H';     // 72
inline constexpr uint8_t kDown = 'P';   // 80
inline constexpr uint8_t kLeft = 'K';   // 75
inline constexpr uint8_t kRight = 'M';  // 77
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kF1 = 59;  // F1 to F10 run on from here
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;

// Keys of one byte that have no character.
inline constexpr uint8_t kEscape = 27;  // also abandons a readout's wait
inline constexpr uint8_t kEnter = 13;

}  // namespace key
