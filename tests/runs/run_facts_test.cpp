// What a run's read times say: its rate over the last second and its dead time.
#include "runs/run_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1'000'000;

TEST(RunFacts, DeadTimeIsWhatNoRecordCovers) {
  const struct {
    const char* what;
    std::vector<std::int64_t> read_at;
    std::int64_t record_ns;
    runs::Gaps expected;  // records, elapsed, dead, largest gap
  } cases[] = {
      {"none", {}, kMs, {0, 0, 0, 0}},
      {"one: all covered", {5 * kMs}, kMs, {1, kMs, 0, 0}},
      {"100 ms apart, one 500 ms late",
       {0, 100 * kMs, 700 * kMs, 800 * kMs},
       kMs,
       {4, 801 * kMs, 797 * kMs, 599 * kMs}},
      // Read sooner than a record lasts: the overlap is covered once, no gap is negative.
      {"overlapping", {0, kMs / 2, 3 * kMs}, kMs, {3, 4 * kMs, kMs + kMs / 2, kMs + kMs / 2}},
      // A clock set back leaves neither a gap nor time.
      {"clock set back", {10 * kMs, 4 * kMs, 6 * kMs}, kMs, {3, 3 * kMs, kMs, kMs}},
      // A record's length not known: it covers nothing, every interval is dead.
      {"no sample interval", {0, 3 * kMs, 10 * kMs}, 0, {3, 10 * kMs, 10 * kMs, 7 * kMs}},
      // A run file may hold any 64-bit times: the sums stop at what 64 bits hold.
      {"the clock's ends",
       {INT64_MIN, INT64_MAX, INT64_MAX},
       kMs,
       {3, INT64_MAX, INT64_MAX - kMs, INT64_MAX - kMs}},
  };
  for (const auto& c : cases) {
    const runs::Gaps g = runs::gaps(c.read_at, c.record_ns);
    EXPECT_EQ(g.records, c.expected.records) << c.what;
    EXPECT_EQ(g.elapsed_ns, c.expected.elapsed_ns) << c.what;
    EXPECT_EQ(g.dead_ns, c.expected.dead_ns) << c.what;
    EXPECT_EQ(g.largest_gap_ns, c.expected.largest_gap_ns) << c.what;
    // Taken in two parts, as a run that grows is, the gaps are the same.
    for (std::size_t split = 0; split <= c.read_at.size(); ++split) {
      const std::span<const std::int64_t> all(c.read_at);
      const runs::Gaps first = runs::gaps(all.first(split), c.record_ns);
      const runs::Gaps both =
          runs::more_gaps(first, split > 0 ? all[split - 1] : 0, all.subspan(split), c.record_ns);
      EXPECT_EQ(both.elapsed_ns, g.elapsed_ns) << c.what << " split at " << split;
      EXPECT_EQ(both.dead_ns, g.dead_ns) << c.what << " split at " << split;
      EXPECT_EQ(both.largest_gap_ns, g.largest_gap_ns) << c.what << " split at " << split;
    }
  }
  EXPECT_EQ(runs::dead_fraction(runs::gaps({}, kMs)), std::nullopt);
  EXPECT_DOUBLE_EQ(*runs::dead_fraction({4, 800 * kMs, 200 * kMs, 0}), 0.25);
  // 4096 samples of 250 ns.
  EXPECT_EQ(runs::record_span_ns(250e-9, 4096), 1'024'000);
  EXPECT_EQ(runs::record_span_ns(0, 4096), 0);
}

TEST(RunFacts, RateOverTheLastSecond) {
  std::vector<std::int64_t> steady;
  for (int i = 0; i < 50; ++i) steady.push_back(i * 40 * kMs);  // 25 a second for 2 s
  const struct {
    const char* what;
    std::vector<std::int64_t> read_at;
    std::optional<double> rate;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"one", {7}, std::nullopt},
      {"two at one instant", {7, 7}, std::nullopt},
      {"steady", steady, 25.0},
      // Only the last second counts: slow at first, then 10 a second.
      {"faster lately", {0, 1000 * kMs, 2000 * kMs, 2100 * kMs, 2200 * kMs, 2300 * kMs}, 10.0},
      // One a minute is one a minute, not one a second.
      {"slow", {0, 60'000 * kMs, 120'000 * kMs}, 1.0 / 60},
      // Ten quick records, then one a minute later: one a minute, not the whole run's 11 in 61 s.
      {"quick, then one a minute later",
       {0, 100 * kMs, 200 * kMs, 300 * kMs, 400 * kMs, 500 * kMs, 600 * kMs, 700 * kMs, 800 * kMs,
        900 * kMs, 1000 * kMs, 61'000 * kMs},
       1.0 / 60},
      // Shorter than a second: over the whole run.
      {"short", {0, 100 * kMs, 200 * kMs, 250 * kMs}, 12.0},
      {"the clock's ends", {INT64_MIN, INT64_MAX}, 1e9 / 9223372036854775807.0},
  };
  for (const auto& c : cases) {
    const auto rate = runs::rate_over_last_second(c.read_at);
    ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.what;
    if (rate) {
      EXPECT_NEAR(*rate, *c.rate, 1e-9) << c.what;
    }
  }
}

}  // namespace
