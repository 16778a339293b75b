#include "sim_crate/signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "acquire/crate_modules.h"

namespace sim {

namespace {

constexpr std::mt19937::result_type kFixedSeed = 583;
constexpr double kBurstAmplitudeCodes = 200.0;  // 1 V

// One draw of the noise, -3 to 3 codes, peaked at 0. Only the generator's raw output is
// used (its sequence is fixed by the standard, unlike the distributions'), so a fixed seed
// gives the same record everywhere.
int noise_codes(std::mt19937& noise) {
  const auto first = static_cast<int>(noise() >> 30);
  const auto second = static_cast<int>(noise() >> 30);
  return first + second - 3;
}

}  // namespace

Record burst_codes() {
  struct Burst {
    int harmonic, first, end;
  };
  constexpr Burst kBursts[] = {
      {2, 0, 2048}, {4, 2048, 3072}, {8, 3072, 3584}, {16, 3584, 3840}, {32, 3840, 4096}};
  Record codes{};
  for (const Burst& burst : kBursts) {
    for (int i = burst.first; i < burst.end; ++i) {
      const double angle = 2.0 * std::numbers::pi * burst.harmonic * i / kRecordLength;
      codes[i] = static_cast<uint16_t>(acquire::recorder::kZeroVoltCode +
                                       std::lround(kBurstAmplitudeCodes * std::sin(angle)));
    }
  }
  return codes;
}

Signal::Signal(NoiseSeeding seeding)
    : seeding_(seeding), noise_(kFixedSeed), clean_(burst_codes()) {}

Record Signal::digitise() {
  if (held_) return *held_;
  if (seeding_ == NoiseSeeding::kFreshEachRecord) noise_.seed(std::random_device{}());
  Record codes;
  for (int i = 0; i < kRecordLength; ++i) {
    codes[i] = static_cast<uint16_t>(std::clamp(clean_[i] + noise_codes(noise_), 0, kMaxCode));
  }
  return codes;
}

}  // namespace sim
