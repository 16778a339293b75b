#pragma once
// A record's codes as they were read: N_max 16-bit codes in order or, `shuffled`, their
// 2 N_max bytes as a run stores them (its shuffle filter's layout): every code's low byte,
// then every high byte. The reader leaves them so, and the pass that makes them volts takes
// them apart, where a pass of its own would go over every code once more.

#include <cstdint>

#include "state/state.h"

struct RecordCodes {
  const uint16_t* codes;  // as bytes, when shuffled
  bool shuffled = false;
};

inline uint16_t code_at(const RecordCodes& record, int i) {
  if (!record.shuffled) return record.codes[i];
  const auto* bytes = reinterpret_cast<const unsigned char*>(record.codes);
  return static_cast<uint16_t>(bytes[i] | bytes[N_max + i] << 8);
}
