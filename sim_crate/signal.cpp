#include "sim_crate/signal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "state/crate_modules.h"

namespace sim {

namespace {

constexpr double kCodesPerVolt = 200.0;  // the recorder's 5 mV a code

// The noise of a sample is the sum of two 2-bit fields of the generator's raw output
// less 3: -3 to 3 codes, peaked at 0. Only the raw output is used (its sequence is fixed
// by the standard, unlike the distributions'), so a seed gives the same record
// everywhere. One 32-bit draw holds the fields of eight samples, lowest bits first.
constexpr int kSamplesPerDraw = 8;
constexpr uint32_t kLowFields = 0x33333333;  // the first field of each sample's four bits
static_assert(N_max % kSamplesPerDraw == 0);

uint16_t code_of(double volts) {
  return static_cast<uint16_t>(acquire::recorder::kZeroVoltCode +
                               std::lround(kCodesPerVolt * volts));
}

// A sine of `cycles` whole or part cycles from the record's first sample to sample i.
double wave(double cycles) {
  return std::sin(2.0 * std::numbers::pi * cycles);
}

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
      codes[i] = code_of(std::sin(angle));
    }
  }
  return codes;
}

// Up from 0 to 1 over the first half of the course, down again over the second.
double triangle(int step) {
  const int half = kCourseRecords / 2;
  return static_cast<double>(step <= half ? step : kCourseRecords - step) / half;
}

Record drift_codes(int step) {
  const double harmonic = 4.0 * std::exp2(3.0 * triangle(step));
  const double volts = 0.5 + triangle((step + kCourseRecords / 4) % kCourseRecords);
  Record codes;
  for (int i = 0; i < N_max; ++i) codes[i] = code_of(volts * wave(harmonic * i / N_max));
  return codes;
}

Record moving_burst_codes(int step) {
  constexpr int kHarmonic = 16;
  constexpr int kLength = 2 * N_max / kHarmonic;
  constexpr int kStride = N_max / kCourseRecords;
  const int first = kStride * step;
  Record codes;
  codes.fill(code_of(0));
  for (int i = first; i < std::min(first + kLength, int{N_max}); ++i) {
    codes[i] = code_of(wave(static_cast<double>(kHarmonic) * (i - first) / N_max));
  }
  return codes;
}

// The frequency 32^(i / N_max) cycles per record; its integral from the first sample is
// (32^(i / N_max) - 1) / ln 32 cycles.
Record chirp_codes() {
  constexpr double kRise = 32.0;
  Record codes;
  for (int i = 0; i < N_max; ++i) {
    const double cycles = (std::pow(kRise, static_cast<double>(i) / N_max) - 1.0) / std::log(kRise);
    codes[i] = code_of(wave(cycles));
  }
  return codes;
}

std::mt19937::result_type seed_of(const SignalChoice& choice) {
  return choice.seed ? *choice.seed : std::random_device{}();
}

}  // namespace

std::optional<SignalShape> signal_shape_named(std::string_view name) {
  for (const NamedShape& named : kSignalShapes) {
    if (named.name == name) return named.shape;
  }
  return std::nullopt;
}

std::string signal_shape_names() {
  std::string names;
  const size_t count = std::size(kSignalShapes);
  for (size_t n = 0; n < count; ++n) {
    if (n > 0) names += n + 1 < count ? ", " : " or ";
    names += kSignalShapes[n].name;
  }
  return names;
}

Record clean_codes(SignalShape shape, int step) {
  switch (shape) {
    case SignalShape::kDrift:
      return drift_codes(step);
    case SignalShape::kMovingBurst:
      return moving_burst_codes(step);
    case SignalShape::kChirp:
      return chirp_codes();
    case SignalShape::kBursts:
      break;
  }
  return burst_codes();
}

// Fresh noise needs a seed from outside once: the generator's stream then gives every
// record its own noise without the cost of a new seed for each.
Signal::Signal(const SignalChoice& choice)
    : shape_(choice.shape),
      noise_(seed_of(choice)),
      step_(choice.seed ? static_cast<int>(*choice.seed % kCourseRecords) : 0),
      clean_(clean_codes(shape_, step_)) {}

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
  // The shapes that stay the same keep their record; the others move on along the course.
  if (shape_ == SignalShape::kDrift || shape_ == SignalShape::kMovingBurst) {
    step_ = (step_ + 1) % kCourseRecords;
    clean_ = clean_codes(shape_, step_);
  }
  return codes;
}

}  // namespace sim
