// The chart's sums in vector lanes against their plain twin, bit for bit: terms built to land
// at and beside the rounding boundaries where the extended roundings and a single one part,
// in every lane and with every count of chains, and whole records of extreme codes.

#include "chart/exact_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chart/fast_paths.h"
#include "chart/integral.h"
#include "state/crate_modules.h"
#include "state/state.h"

namespace {

// The widths held to the plain sums: those this CPU runs, or both on any CPU where the lanes
// are built in portable intrinsics (exact_sums_portable_tests).
std::vector<int> lane_widths() {
  std::vector<int> widths;
  for (const int lanes : {8, 4}) {
#if defined(CAMVIEW_PORTABLE_LANES)
    widths.push_back(lanes);
#else
    if (exact_lanes_run(lanes)) widths.push_back(lanes);
#endif
  }
  return widths;
}

// A CPU that runs no lanes says so rather than passing without checking them.
class ExactSums : public testing::Test {
 protected:
  void SetUp() override {
    if (lane_widths().empty()) {
      GTEST_SKIP() << "this CPU has no AVX2: its lanes are checked by exact_sums_portable_tests";
    }
  }
};

struct Term {
  const char* name;
  double s;
  float u;
  double f;
  bool redone;  // whether the lanes must form it again
};

// Terms whose exact sum lies a fraction c of the extended sum's half unit below the midpoint
// m = s + 2^-53 above an odd s = 1 + 2^-52: u f = 2^-53 (1 - c 2^-11), exact in 64 bits. For
// c <= 1 the extended sum rounds onto m and then to the even 1 + 2^-51, where a single
// rounding keeps s. The test's bound, kNearBoundary (|u| + 2^binade(r)), is about
// 2^-11 (1 + 2^-20) here: c up to 1 + 2^-20 is redone, beyond it not.
double below_midpoint(double c) {
  return 1 - c * 0x1p-11;
}

const Term kTerms[] = {
    {"a fraction 0.999 below the midpoint", 0x1.0000000000001p0, 0x1p-53f, below_midpoint(0.999),
     true},
    {"half an extended unit below: a tie", 0x1.0000000000001p0, 0x1p-53f, below_midpoint(1), true},
    {"within the bound's margin", 0x1.0000000000001p0, 0x1p-53f, below_midpoint(1 + 0x1p-21), true},
    {"a fraction 1.001 below the midpoint", 0x1.0000000000001p0, 0x1p-53f, below_midpoint(1.001),
     false},
    {"the same, negative", -0x1.0000000000001p0, -0x1p-53f, below_midpoint(0.999), true},
    {"negative beyond the bound", -0x1.0000000000001p0, -0x1p-53f, below_midpoint(1.001), false},
    {"on the midpoint", 0x1.0000000000001p0, 0x1p-53f, 1.0, true},
    // Just below 1, where the gap and the extended unit are half as large.
    {"below a power of 2", 0x1.fffffffffffffp-1, 0x1p-54f, below_midpoint(0.999), true},
    {"below a power of 2, beyond the bound", 0x1.fffffffffffffp-1, 0x1p-54f,
     below_midpoint(1.001), false},
    {"cancelled to a small sum", 1.0, -1.0f, 1 - 0x1p-40, true},
    // s below r / 2, so that s - r is no double: rounded (a tie, to even) it would make the
    // cheaper test's error half a unit too small and clear a term that lies as near the
    // midpoint above r = 1 + 2^-52 as the tie above, from a product of 64 bits.
    {"where s - r is not exact", 0x1.994ccccccbb39p-2, 0x1.002p0f, 0x1.3333333333bffp-1, true},
    {"nothing added", 0.5, 0.0f, 0.75, false},
    {"a sum of 0", -0.0, 0.0f, -1.0, false},
};

// The other lanes share the term's sample: with a factor of 0 each keeps a sum of its own,
// which shows that no lane's sum lands in another's.
double filler_sum(int lane) {
  return 0.3 + 0.01 * lane;
}

TEST_F(ExactSums, TermsAtTheBoundariesInEveryLane) {
  for (const Term& term : kTerms) {
    // The fixture is what its name says: the extended form parts from one rounding where
    // it lies within the bound (or on the midpoint with an even neighbour).
    const double once = std::fma(static_cast<double>(term.u), term.f, term.s);
    const double extended = add_term_extended(term.s, term.u, term.f);
    if (!term.redone) {
      EXPECT_EQ(once, extended) << term.name;
    }
    for (const int lanes : lane_widths()) {
      for (int chains = 1; chains <= kMaxChains; ++chains) {
        // The term in the last lane and in the first.
        for (const int at : {chains - 1, 0}) {
          std::vector<double> factors(chains), plain(chains), fast(chains);
          for (int c = 0; c < chains; ++c) {
            factors[c] = c == at ? term.f : 0.0;
            plain[c] = fast[c] = c == at ? term.s : filler_sum(c);
          }
          const float u[1] = {term.u};
          add_terms_plain(u, factors.data(), chains, 0, 1, plain.data());
          const int redone =
              add_terms_in_lanes(lanes, u, factors.data(), chains, 0, 1, fast.data());
          const std::string where = std::string(term.name) + ", lanes " + std::to_string(lanes) +
                                    ", chains " + std::to_string(chains) + ", at " +
                                    std::to_string(at);
          for (int c = 0; c < chains; ++c) ASSERT_EQ(fast[c], plain[c]) << where << ": chain " << c;
          ASSERT_EQ(fast[at], extended) << where;
          ASSERT_EQ(redone, term.redone ? 1 : 0) << where;
        }
      }
    }
  }
  // Where the two roundings part, as the fixture means them to.
  EXPECT_NE(std::fma(double{0x1p-53f}, below_midpoint(0.999), 0x1.0000000000001p0),
            add_term_extended(0x1.0000000000001p0, 0x1p-53f, below_midpoint(0.999)));
  EXPECT_NE(std::fma(double{0x1p-53f}, below_midpoint(1), 0x1.0000000000001p0),
            add_term_extended(0x1.0000000000001p0, 0x1p-53f, below_midpoint(1)));
  EXPECT_NE(std::fma(double{0x1p-54f}, below_midpoint(0.999), 0x1.fffffffffffffp-1),
            add_term_extended(0x1.fffffffffffffp-1, 0x1p-54f, below_midpoint(0.999)));
  EXPECT_NE(std::fma(double{0x1.002p0f}, 0x1.3333333333bffp-1, 0x1.994ccccccbb39p-2),
            add_term_extended(0x1.994ccccccbb39p-2, 0x1.002p0f, 0x1.3333333333bffp-1));
}

// Records side by side: the term in one record's lane, the others' samples 0; chain counts
// that fill the groups of chains and leave each remainder.
TEST_F(ExactSums, TermsAtTheBoundariesAcrossRecords) {
  for (const Term& term : kTerms) {
    const double extended = add_term_extended(term.s, term.u, term.f);
    for (const int lanes : lane_widths()) {
      for (int chains = 1; chains <= 17; ++chains) {
        for (const int lane : {lanes - 1, 0}) {
          const int chain = chains - 1;
          std::vector<float> u(lanes, 0.0f);
          u[lane] = term.u;
          std::vector<double> factors(chains, 0.0), sums(static_cast<size_t>(chains) * lanes);
          factors[chain] = term.f;
          for (int c = 0; c < chains; ++c) {
            for (int l = 0; l < lanes; ++l) sums[c * lanes + l] = filler_sum(c * lanes + l);
          }
          sums[chain * lanes + lane] = term.s;
          std::vector<double> plain = sums;
          const int redone =
              add_terms_across_records(lanes, u.data(), factors.data(), chains, 0, 1, sums.data());
          const std::string where = std::string(term.name) + ", lanes " + std::to_string(lanes) +
                                    ", chains " + std::to_string(chains) + ", lane " +
                                    std::to_string(lane);
          plain[chain * lanes + lane] = extended;
          ASSERT_EQ(sums, plain) << where;
          ASSERT_EQ(redone, term.redone ? 1 : 0) << where;
        }
      }
    }
  }
}

TEST_F(ExactSums, RecordsLaidSideBySide) {
  for (const int lanes : lane_widths()) {
    std::vector<std::vector<float>> records(lanes, std::vector<float>(N_max));
    std::vector<const float*> from;
    for (int l = 0; l < lanes; ++l) {
      for (int i = 0; i < N_max; ++i) records[l][i] = static_cast<float>(l * N_max + i);
      from.push_back(records[l].data());
    }
    std::vector<float> across(static_cast<size_t>(N_max) * lanes);
    interleave_records(lanes, from.data(), across.data());
    for (int i = 0; i < N_max; ++i) {
      for (int l = 0; l < lanes; ++l) {
        ASSERT_EQ(across[i * lanes + l], records[l][i])
            << "lanes " << lanes << ": " << i << ", " << l;
      }
    }
  }
}

// Records given by their codes, made volts and laid side by side in one pass, as the plain
// twin makes each record's volts and amplitudes alone: the 16 records that hold every code
// once, then every count of records up to two groups of lanes and one more (the last group's
// empty lanes, whose volts must land nowhere a record's do). The buffer after the last
// record's volts stays as it was. The codes are given in order, shuffled as a run stores them,
// and the two mixed in one group, each against the plain twin of the codes in order.
TEST_F(ExactSums, RecordsOfCodesAsThePlainTwin) {
  const std::vector<Row> rows = {{0, 4096}, {1, 4096}, {2, 2048}, {4, 1024},
                                 {8, 512},  {16, 256}, {32, 128}};
  constexpr int kWindows = 64;
  constexpr int kRecords = 17;
  std::mt19937 random(29);
  std::uniform_int_distribution<int> any_code(0, 65535);
  std::vector<std::vector<uint16_t>> codes(kRecords, std::vector<uint16_t>(N_max));
  for (int r = 0; r < kRecords; ++r) {
    for (int i = 0; i < N_max; ++i) {
      codes[r][i] = static_cast<uint16_t>(r < 16 ? r * N_max + i : any_code(random));
    }
  }
  // Every code's low byte, then every high byte.
  std::vector<std::vector<uint16_t>> shuffled(kRecords, std::vector<uint16_t>(N_max));
  for (int r = 0; r < kRecords; ++r) {
    auto* bytes = reinterpret_cast<unsigned char*>(shuffled[r].data());
    for (int i = 0; i < N_max; ++i) {
      bytes[i] = static_cast<unsigned char>(codes[r][i] & 0xff);
      bytes[N_max + i] = static_cast<unsigned char>(codes[r][i] >> 8);
    }
  }
  enum Layout { kInOrder, kShuffled, kMixed };
  const auto tabled = [&](int lanes, int n, std::vector<std::vector<float>>& volts,
                          Layout layout = kInOrder) {
    std::vector<RecordCodes> given;
    std::vector<float*> samples;
    std::vector<std::vector<double>> amplitudes(n, std::vector<double>(kWindows));
    std::vector<double*> out;
    volts.assign(n + 1, std::vector<float>(N_max, -1.0f));
    for (int r = 0; r < n; ++r) {
      const bool as_stored = layout == kShuffled || (layout == kMixed && r % 3 == 1);
      given.push_back({as_stored ? shuffled[r].data() : codes[r].data(), as_stored});
      samples.push_back(volts[r].data());
      out.push_back(amplitudes[r].data());
    }
    row_amplitudes_of_codes_in_lanes(lanes, given.data(), n, rows.data(),
                                     static_cast<int>(rows.size()), samples.data(), out.data());
    return amplitudes;
  };
  for (const int lanes : lane_widths()) {
    std::vector<std::vector<float>> volts, plain_volts;
    for (int n : {16, 1, lanes - 1, lanes, lanes + 1, 2 * lanes + 1}) {
      const std::vector<std::vector<double>> plain = tabled(0, n, plain_volts);
      for (const Layout layout : {kInOrder, kShuffled, kMixed}) {
        for (const int width : {lanes, 0}) {
          const std::string where = std::to_string(n) + " records, lanes " +
                                    std::to_string(width) + ", layout " + std::to_string(layout);
          ASSERT_EQ(tabled(width, n, volts, layout), plain) << where;
          ASSERT_EQ(volts, plain_volts) << where;
        }
      }
    }
    // The plain twin's volts are volts_of's, for every code.
    tabled(0, 16, plain_volts);
    for (int r = 0; r < 16; ++r) {
      for (int i = 0; i < N_max; ++i) {
        ASSERT_EQ(plain_volts[r][i], acquire::recorder::volts_of(codes[r][i])) << codes[r][i];
      }
    }
  }
}

// The mean's sums, exact in any order where mean_is_exact, against the sum in order: over
// records of codes and of samples spanning 16 binades, with lengths that leave every
// remainder of the lanes' blocks.
TEST_F(ExactSums, ExactSumsInAnyOrder) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> any_code(0, 65535);
  std::vector<std::vector<float>> records(3, std::vector<float>(N_max));
  for (int i = 0; i < N_max; ++i) {
    records[0][i] = acquire::recorder::volts_of(static_cast<uint16_t>(any_code(random)));
    records[1][i] = acquire::recorder::volts_of(i % 2 == 0 ? 0 : 65535);
    records[2][i] = (i % 3 == 0 ? 0x1.fffffep0f : 0x1p-15f) * (i % 5 == 0 ? -1.0f : 1.0f);
  }
  for (const std::vector<float>& u : records) {
    ASSERT_TRUE(mean_is_exact(u.data()));
    for (const int length : {4096, 4095, 128, 47, 31, 1}) {
      double in_order = 0;
      for (int i = 0; i < length; ++i) in_order += u[i];
      for (const int lanes : lane_widths()) {
        ASSERT_EQ(exact_sum_in_lanes(lanes, u.data(), length), in_order)
            << "lanes " << lanes << ", length " << length;
      }
    }
  }
}

// The chart's factors: the cosine and sine of every row's angle, for `rows` harmonics.
std::vector<double> chart_factors(int chains) {
  std::vector<double> factors(static_cast<size_t>(N_max) * chains);
  for (int i = 0; i < N_max; ++i) {
    for (int c = 0; c < chains; ++c) {
      const auto x = static_cast<double>(static_cast<float>((c / 2 + 1) * 2.0L * pi * i / N_max));
      factors[static_cast<size_t>(i) * chains + c] = c % 2 == 0 ? std::cos(x) : std::sin(x);
    }
  }
  return factors;
}

// Whole records of codes, every chain over all 4096 samples, in lanes of one record and
// records side by side: the sums grow from 0 through every size, and the terms where the
// extended form parts from one rounding turn up by the dozen.
TEST_F(ExactSums, RecordsOfExtremeCodesAsThePlainSums) {
  std::mt19937 random(29);
  std::uniform_int_distribution<int> any_code(0, 65535);
  const std::vector<std::pair<std::string, std::function<uint16_t(int)>>> records = {
      {"code 0", [](int) { return uint16_t{0}; }},
      {"code 65535", [](int) { return uint16_t{65535}; }},
      {"alternating 0 and 65535", [](int i) { return uint16_t(i % 2 == 0 ? 0 : 65535); }},
      {"the zero-volt code", [](int) { return uint16_t{acquire::recorder::kZeroVoltCode}; }},
      {"random codes", [&](int) { return static_cast<uint16_t>(any_code(random)); }},
      {"random codes again", [&](int) { return static_cast<uint16_t>(any_code(random)); }},
  };
  int parted = 0;
  // Each record's sums, and its samples, for the records side by side after.
  std::vector<std::vector<float>> samples;
  std::vector<std::vector<double>> sums_of;
  for (const auto& [name, code] : records) {
    std::vector<float> u(N_max);
    for (int i = 0; i < N_max; ++i) u[i] = acquire::recorder::volts_of(code(i));
    for (const int chains : {kMaxChains, 12, 5}) {
      const std::vector<double> factors = chart_factors(chains);
      std::vector<double> plain(chains, 0.0);
      // The plain sums term by term, counting where one rounding would part from them.
      for (int i = 0; i < N_max; ++i) {
        for (int c = 0; c < chains; ++c) {
          const double f = factors[static_cast<size_t>(i) * chains + c];
          const double next = add_term_extended(plain[c], u[i], f);
          parted += next != std::fma(static_cast<double>(u[i]), f, plain[c]);
          plain[c] = next;
        }
      }
      std::vector<double> whole(chains, 0.0);
      add_terms_plain(u.data(), factors.data(), chains, 0, N_max, whole.data());
      ASSERT_EQ(whole, plain) << name;
      if (chains == 12) {
        samples.push_back(u);
        sums_of.push_back(plain);
      }
      for (const int lanes : lane_widths()) {
        // In two spans, as the windows of a row end and begin.
        std::vector<double> fast(chains, 0.0);
        add_terms_in_lanes(lanes, u.data(), factors.data(), chains, 0, 1000, fast.data());
        add_terms_in_lanes(lanes, u.data(), factors.data(), chains, 1000, N_max, fast.data());
        for (int c = 0; c < chains; ++c) {
          ASSERT_EQ(fast[c], plain[c]) << name << ", lanes " << lanes << ", chain " << c;
        }
      }
    }
  }
  EXPECT_GT(parted, 20);
  // Side by side, record l % 6 in lane l.
  const std::vector<double> factors = chart_factors(12);
  for (const int lanes : lane_widths()) {
    std::vector<float> u(static_cast<size_t>(N_max) * lanes);
    for (int i = 0; i < N_max; ++i) {
      for (int l = 0; l < lanes; ++l) u[i * lanes + l] = samples[l % samples.size()][i];
    }
    std::vector<double> sums(12 * lanes, 0.0);
    add_terms_across_records(lanes, u.data(), factors.data(), 12, 0, 2000, sums.data());
    add_terms_across_records(lanes, u.data(), factors.data(), 12, 2000, N_max, sums.data());
    for (int l = 0; l < lanes; ++l) {
      for (int c = 0; c < 12; ++c) {
        ASSERT_EQ(sums[c * lanes + l], sums_of[l % samples.size()][c])
            << records[l % samples.size()].first << ", lanes " << lanes << ", chain " << c;
      }
    }
  }
}

}  // namespace
