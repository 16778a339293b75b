#include "sim_crate/signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "state/crate_modules.h"

namespace sim {

namespace {

constexpr std::mt19937::result_type kFixedSeed = 583;
constexpr double kBurstAmplitudeCodes = 200.0;  // 1 V

// The noise of a sample is the sum of two 2-bit fields of the generator's raw output
// less 3: -3 to 3 codes, peaked at 0. Only the raw output is used (its sequence is fixed
// by the standard, unlike the distributions'), so a fixed seed gives the same record
// everywhere. One 32-bit draw holds the fields of eight samples, lowest bits first.
constexpr int kSamplesPerDraw = 8;
constexpr uint32_t kLowFields = 0x33333333;  // the first field of each sample's four bits
static_assert(N_max % kSamplesPerDraw == 0);

}  // namespace

Record burst_codes() {
  struct Burst {
    int harmonic, first, end;
  };
  constexpr Burst kBursts[] = {
      {2, 0, 2048}, {4, 2048, 3072}, {8, 3072, 3584}, {16, 3584, 3840}, {32, 3840, N_max}};
  Record codes{};
  for (const Burst& burst : kBursts) {
    for (int i = burst.first; i < burst.end; ++i) {
      const double angle = 2.0 * std::numbers::pi * burst.harmonic * i / N_max;
      codes[i] = static_cast<uint16_t>(acquire::recorder::kZeroVoltCode +
                                       std::lround(kBurstAmplitudeCodes * std::sin(angle)));
    }
  }
  return codes;
}

// Fresh noise needs a seed from outside once: the generator's stream then gives every
// record its own noise without the cost of a new seed for each.
Signal::Signal(NoiseSeeding seeding)
    : noise_(seeding == NoiseSeeding::kFixed ? kFixedSeed : std::random_device{}()),
      clean_(burst_codes()) {}

Record Signal::digitise() {
  if (held_) return *held_;
  std::array<int, N_max> noise;
  for (int first = 0; first < N_max; first += kSamplesPerDraw) {
    const auto draw = static_cast<uint32_t>(noise_());
    // The two fields of every sample added at once: each 4-bit group then holds 0 to 6.
    const uint32_t sums = (draw & kLowFields) + (draw >> 2 & kLowFields);
    for (int k = 0; k < kSamplesPerDraw; ++k) {
      noise[first + k] = static_cast<int>(sums >> (4 * k) & 0xF) - 3;
    }
  }
  Record codes;
  for (int i = 0; i < N_max; ++i) {
    codes[i] = static_cast<uint16_t>(std::clamp(clean_[i] + noise[i], 0, kMaxCode));
  }
  return codes;
}

}  // namespace sim
