#pragma once
// What the transient recorder's input sees: by default bursts at the chart's harmonics
// with a little noise, or a record of codes given ahead.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "state/state.h"

namespace sim {

using Record = std::array<uint16_t, N_max>;

// 12-bit codes run from 0 to 4095.
inline constexpr int kMaxCode = 4095;

// Harmonics 2, 4, 8, 16 and 32 cycles per record at 1 V, one after the other, each burst
// filling one window of one period of its harmonic (harmonic 32 two of them), so that
// every analysis row of the chart has its tall bar at its own place in time.
Record burst_codes();

enum class NoiseSeeding {
  kFreshEachRecord,  // every record its own noise, as on the bench
  kFixed,            // the same records in the same order on every run
};

class Signal {
 public:
  explicit Signal(NoiseSeeding seeding);

  // From now on every record is exactly these codes: N_max values, any 16-bit
  // value allowed (a code file need not respect the converter's range).
  void hold(const Record& codes) { held_ = codes; }

  // The next record the converter delivers.
  Record digitise();

 private:
  std::mt19937 noise_;
  Record clean_;
  std::optional<Record> held_;
};

}  // namespace sim
