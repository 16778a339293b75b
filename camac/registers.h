#pragma once
// The interface card's register map, each register with its bits beneath it. Every
// register is one byte wide; the driver never reads a register it writes, nor writes one
// it reads.

#include <cstdint>

#include "camac/functions.h"

namespace camac {

// Written by the driver.
inline constexpr uint16_t kWriteDataHigh = 0x241;  // bits 8-15 of a write cycle's word
inline constexpr uint16_t kWriteDataLow = 0x242;   // bits 0-7 of a write cycle's word
inline constexpr uint16_t kA = 0x243;              // subaddress
inline constexpr uint16_t kF = 0x244;              // function code
inline constexpr uint16_t kN = 0x245;              // station number

inline constexpr uint16_t kCommand = 0x246;  // crate-wide Initialise / Clear
inline constexpr uint8_t kCommandNone = 0;
inline constexpr uint8_t kCommandInitialise = 1;  // Z
inline constexpr uint8_t kCommandClear = 2;       // C

inline constexpr uint16_t kStart = 0x247;  // any write starts one dataway cycle

inline constexpr uint16_t kCrate = 0x24F;  // the crate number (0-3) in bits 4 and 5
inline constexpr uint8_t kCrateShift = 4;
inline constexpr uint8_t kCrateBits = 0x30;

// Read by the driver.
inline constexpr uint16_t kResponse = 0x248;  // response of the last cycle
inline constexpr uint8_t kQ = 0x01;           // the addressed module answered
inline constexpr uint8_t kX = 0x02;           // a module sits at the addressed station
// The card's third response bit: passed on to the caller, interpreted nowhere.
inline constexpr uint8_t kResponseBit7 = 0x80;
// The bits that mean something; the rest are noise.
inline constexpr uint8_t kResponseMask = kQ | kX | kResponseBit7;

inline constexpr uint16_t kReadDataHigh = 0x24A;  // bits 8-15 of the last read cycle's word
inline constexpr uint16_t kReadDataLow = 0x24B;   // bits 0-7 of the last read cycle's word

inline constexpr uint16_t kReady = 0x24C;
inline constexpr uint8_t kReadyBit = 0x01;  // set once the started cycle has completed

// The card decodes 0x241..0x24F; 0x249, 0x24D and 0x24E are not wired to anything.
inline constexpr uint16_t kFirstPort = 0x241;
inline constexpr uint16_t kLastPort = 0x24F;
inline constexpr uint16_t kPortCount = kLastPort - kFirstPort + 1;

// The crate controller answers at station 0.
inline constexpr int16_t kControllerStation = 0;
inline constexpr int16_t kStatusSubaddress = 0;
inline constexpr uint8_t kInhibitBit = 0x20;  // in the low byte of the controller status
inline constexpr int16_t kMaskSubaddress = 1;
inline constexpr int16_t kHighByteSubaddress = 2;

// A real cycle completes in microseconds; an ISA read takes about 1 us, so this many
// polls of the ready register give up after roughly 10 ms. A count rather than a clock
// keeps the sequence of port accesses the same on every run.
inline constexpr int kReadyPollLimit = 10000;

}  // namespace camac
