// The simulated recorder's shapes of signal: each record is its shape at its step of the
// course plus the noise, the seed alone decides both, and each shape has the structure
// its description promises, measured on the clean codes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim_crate/signal.h"

namespace {

using sim::SignalShape;

constexpr int kZero = 2048;  // the code of 0 V

bool moves(SignalShape shape) {
  return shape == SignalShape::kDrift || shape == SignalShape::kMovingBurst;
}

// The samples where the clean signal crosses 0 V: the first one of each half cycle after
// the first, passing over samples at exactly 0 V.
std::vector<int> zero_crossings(const sim::Record& codes, int first = 0, int end = N_max) {
  std::vector<int> crossings;
  int previous = 0;
  for (int i = first; i < end; ++i) {
    const int level = codes[i] - kZero;
    if (level == 0) continue;
    if (previous != 0 && (level > 0) != (previous > 0)) crossings.push_back(i);
    previous = level;
  }
  return crossings;
}

int peak(const sim::Record& codes) {
  int largest = 0;
  for (const uint16_t code : codes) largest = std::max(largest, std::abs(code - kZero));
  return largest;
}

TEST(SimSignal, EachRecordIsItsStepOfTheCourseWithNoise) {
  for (const auto& [name, shape] : sim::kSignalShapes) {
    for (const uint32_t seed : {0u, 21u, 21u + sim::kCourseRecords}) {
      sim::Signal signal({shape, seed});
      // Past the end of one course, into the next.
      for (int n = 0; n < sim::kCourseRecords + 3; ++n) {
        const int step = moves(shape) ? static_cast<int>((seed + n) % sim::kCourseRecords) : 0;
        const sim::Record clean = sim::clean_codes(shape, step);
        const sim::Record codes = signal.digitise();
        for (int i = 0; i < N_max; ++i) {
          ASSERT_LE(std::abs(codes[i] - clean[i]), 3)
              << name << " seed " << seed << " record " << n << " sample " << i;
        }
      }
    }
  }
}

TEST(SimSignal, TheSeedAloneDecidesTheRecords) {
  for (const auto& [name, shape] : sim::kSignalShapes) {
    sim::Signal one({shape, 21}), again({shape, 21});
    // The same step of the course, another noise.
    sim::Signal other({shape, 21 + sim::kCourseRecords});
    for (int n = 0; n < 3; ++n) {
      const sim::Record first = one.digitise();
      EXPECT_EQ(again.digitise(), first) << name << " record " << n;
      EXPECT_NE(other.digitise(), first) << name << " record " << n;
    }
  }
}

TEST(SimSignal, DriftWandersInAmplitudeAndFrequency) {
  const struct {
    int step;
    int peak;          // codes: 5 mV each
    size_t crossings;  // half cycles less one: 2 f - 1 for f cycles in the record
  } cases[] = {
      {0, 200, 7},    // 4 cycles at 1 V
      {16, 300, 22},  // 4 * 2^1.5 = 11.3 cycles at 1.5 V
      {32, 200, 63},  // 32 cycles at 1 V
      {48, 100, 22},  // 11.3 cycles at 0.5 V, on the way down
      {8, 250, 13},   // 4 * 2^0.75 = 6.7 cycles at 1.25 V
  };
  for (const auto& c : cases) {
    const sim::Record codes = sim::clean_codes(SignalShape::kDrift, c.step);
    EXPECT_EQ(peak(codes), c.peak) << "step " << c.step;
    EXPECT_EQ(zero_crossings(codes).size(), c.crossings) << "step " << c.step;
  }
}

TEST(SimSignal, MovingBurstSitsAtItsStepAndLeavesTheRecordAtItsEnd) {
  const struct {
    int step, first, end;
    size_t crossings;  // inside the burst
  } cases[] = {
      {0, 0, 512, 3},      {5, 320, 832, 3},
      {56, 3584, 4096, 3}, {60, 3840, 4096, 1},  // one period left
      {63, 4032, 4096, 0},                       // a quarter period
  };
  for (const auto& c : cases) {
    const sim::Record codes = sim::clean_codes(SignalShape::kMovingBurst, c.step);
    for (int i = 0; i < N_max; ++i) {
      if (i < c.first || i >= c.end) {
        ASSERT_EQ(codes[i], kZero) << "step " << c.step << " sample " << i;
      }
    }
    EXPECT_EQ(zero_crossings(codes, c.first, c.end).size(), c.crossings) << "step " << c.step;
    EXPECT_EQ(peak(codes), 200) << "step " << c.step;
  }
}

TEST(SimSignal, ChirpHalvesItsPeriodInEachFifthOfTheRecord) {
  // The half cycles begin where (32^(i / 4096) - 1) / ln 32 cycles reach k / 2: ever closer
  // together, from 1189 samples for the first to under 70 for the last.
  const std::vector<int> starts = {1189, 1769, 2157, 2448, 2682, 2877, 3044, 3190, 3321,
                                   3438, 3545, 3643, 3733, 3817, 3895, 3969, 4038};
  const std::vector<int> crossings = zero_crossings(sim::clean_codes(SignalShape::kChirp, 0));
  ASSERT_EQ(crossings.size(), starts.size());
  for (size_t k = 0; k < starts.size(); ++k) EXPECT_NEAR(crossings[k], starts[k], 1) << k;
  EXPECT_EQ(peak(sim::clean_codes(SignalShape::kChirp, 0)), 200);
}

TEST(SimSignal, ShapesByName) {
  for (const auto& [name, shape] : sim::kSignalShapes) {
    EXPECT_EQ(sim::signal_shape_named(name), shape) << name;
  }
  EXPECT_EQ(sim::signal_shape_named("Drift"), std::nullopt);
  EXPECT_EQ(sim::signal_shape_named(""), std::nullopt);
  EXPECT_EQ(sim::signal_shape_names(), "bursts, drift, moving-burst or chirp");
}

}  // namespace
