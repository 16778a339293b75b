#include "runs/run_facts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace runs {

namespace {

constexpr std::int64_t kSecondNs = 1'000'000'000;

// A run's times are any 64-bit values its file holds: their differences and sums are taken
// wide and held to what 64 bits can say, rather than overflowing.
std::int64_t held(__int128 value) {
  constexpr __int128 kMost = INT64_MAX, kLeast = INT64_MIN;
  return static_cast<std::int64_t>(std::clamp(value, kLeast, kMost));
}
std::int64_t minus(std::int64_t a, std::int64_t b) {
  return held(static_cast<__int128>(a) - b);
}
std::int64_t plus(std::int64_t a, std::int64_t b) {
  return held(static_cast<__int128>(a) + b);
}

}  // namespace

std::int64_t record_span_ns(double sample_interval_s, int samples) {
  if (!(sample_interval_s > 0) || samples <= 0) return 0;
  return std::llround(sample_interval_s * samples * 1e9);
}

Gaps more_gaps(const Gaps& before, std::int64_t last, std::span<const std::int64_t> more,
               std::int64_t record_ns) {
  Gaps result = before;
  for (const std::int64_t t : more) {
    if (result.records == 0) {
      result.elapsed_ns = record_ns;
    } else {
      const std::int64_t gap = std::max<std::int64_t>(minus(minus(t, last), record_ns), 0);
      // A record read sooner than it lasts overlaps the one before: only its new part counts.
      result.elapsed_ns = plus(result.elapsed_ns, std::max<std::int64_t>(minus(t, last), 0));
      result.dead_ns = plus(result.dead_ns, gap);
      result.largest_gap_ns = std::max(result.largest_gap_ns, gap);
    }
    ++result.records;
    last = t;
  }
  return result;
}

Gaps gaps(std::span<const std::int64_t> read_at, std::int64_t record_ns) {
  return more_gaps(Gaps{}, 0, read_at, record_ns);
}

std::optional<double> dead_fraction(const Gaps& gaps) {
  if (gaps.elapsed_ns <= 0) return std::nullopt;
  return static_cast<double>(gaps.dead_ns) / static_cast<double>(gaps.elapsed_ns);
}

std::optional<double> rate_over_last_second(std::span<const std::int64_t> read_at) {
  if (read_at.size() < 2) return std::nullopt;
  const std::size_t last = read_at.size() - 1;
  // The first record read within the second up to the last.
  std::size_t first = last;
  while (first > 0 && read_at[first - 1] > minus(read_at[last], kSecondNs)) --first;
  // Alone in its second: the run is slower than one a second, and its last interval says how
  // much.
  if (first == last) first = last - 1;
  const std::int64_t span = minus(read_at[last], read_at[first]);
  if (span <= 0) return std::nullopt;
  return static_cast<double>(last - first) * 1e9 / static_cast<double>(span);
}

std::string rate_text(double records_per_s) {
  char text[48];
  std::snprintf(text, sizeof text, records_per_s >= 99.95 ? "%.0f records/s" : "%.3g records/s",
                records_per_s);
  return text;
}

std::string dead_text(double fraction) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g %%", fraction * 100);
  return text;
}

}  // namespace runs
