#pragma once
// One fuzz input runs the whole program: the headless screen takes its keys from the input
// and the simulated bench answers the readouts, with the faults and the record it names.
//
// Format of an input:
//   byte 0      flags: 0x01 wrong limits, 0x02 no trigger, 0x04 no LAM, 0x08 card never
//               ready, 0x10 a codes record follows; the other bits are ignored.
//   next 8192   with 0x10 set: the record the recorder delivers, 4096 16-bit codes, low
//               byte first. When fewer bytes remain, 0x10 is ignored and they are keys.
//   the rest    key bytes, one byte per key as the keyboard delivers it (an arrow is 0
//               followed by its scan code, Esc is 27).
// An empty input runs the program with no faults and no keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "sim_crate/bench.h"

namespace fuzz {

inline constexpr uint8_t kWrongLimits = 0x01;
inline constexpr uint8_t kNoTrigger = 0x02;
inline constexpr uint8_t kNoLam = 0x04;
inline constexpr uint8_t kNoReady = 0x08;
inline constexpr uint8_t kCodesFollow = 0x10;
inline constexpr size_t kCodesBytes = 2 * N_max;

struct FuzzInput {
  sim::BenchFaults faults;
  std::optional<std::vector<uint16_t>> codes;
  std::string keys;
};

FuzzInput decode_fuzz_input(const uint8_t* data, size_t size);

}  // namespace fuzz

// Runs the program over `s` from a fresh start on one input, until "q" or until the keys run
// out.
void run_fuzz_input(ProgramState& s, const uint8_t* data, size_t size);
