#pragma once
// Expected port accesses, in the recording port's notation, built from the pieces every
// driver call is made of.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "camac/access_line.h"
#include "camac/registers.h"

using Lines = std::vector<std::string>;

inline std::string out(uint16_t port, uint8_t value) {
  return camac::out_line(port, value);
}
inline std::string in(uint16_t port, uint8_t value) {
  return camac::in_line(port, value);
}

inline Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Lines crate(uint8_t bits) {
  return {out(camac::kCrate, bits)};
}
inline Lines latch(uint8_t N, uint8_t A, uint8_t F) {
  return {out(camac::kA, A), out(camac::kF, F), out(camac::kN, N)};
}
inline Lines write_data(uint8_t high, uint8_t low) {
  return {out(camac::kWriteDataHigh, high), out(camac::kWriteDataLow, low)};
}
// A cycle the card completes at the first poll.
inline Lines cycle() {
  return {out(camac::kStart, 0), in(camac::kReady, 0x01)};
}
inline Lines read_data(uint8_t high, uint8_t low) {
  return {in(camac::kReadDataHigh, high), in(camac::kReadDataLow, low)};
}
inline Lines response(uint8_t raw) {
  return {in(camac::kResponse, raw)};
}
