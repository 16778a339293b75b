#pragma once
// What a run's read times say of how it was taken: the rate and the dead time. Each record
// covers the samples it holds, ending when it was read; the dead time is the time between
// records that none of them covers (the readout, the redraw and the wait for the trigger).
// The times are in nanoseconds, as the run file keeps them, in the order read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace runs {

struct Gaps {
  std::int64_t records = 0;
  // From the start of the first record to the reading of the last; dead: the part of that no
  // record covers, and the largest stretch of it between two records.
  std::int64_t elapsed_ns = 0;
  std::int64_t dead_ns = 0;
  std::int64_t largest_gap_ns = 0;
};

// The time one record covers: its samples at the sample interval, 0 when that is not known
// (then a record covers no time at all and every gap is dead).
std::int64_t record_span_ns(double sample_interval_s, int samples);

// The gaps of records read at these times. A time earlier than the one before (a clock set
// back) leaves no gap.
Gaps gaps(std::span<const std::int64_t> read_at, std::int64_t record_ns);

// The gaps of records read at `more` after those of `before`, whose last was read at `last`:
// as gaps() of all the times together, without going over the earlier ones again.
Gaps more_gaps(const Gaps& before, std::int64_t last, std::span<const std::int64_t> more,
               std::int64_t record_ns);

// The dead time as a share of the elapsed time, 0 to 1; none before there is any elapsed time.
std::optional<double> dead_fraction(const Gaps& gaps);

// Records a second over the last second of the run: the intervals between the records read
// in the second up to the last, over the time they take. A record alone in its second is
// taken with the one before, so that a run that reads one record a minute is given a rate of
// one a minute, not one a second. None for fewer than two records, or for records read at
// one instant.
std::optional<double> rate_over_last_second(std::span<const std::int64_t> read_at);

}  // namespace runs

namespace runs {

// The one wording of these facts, for the window's line, the server's pages and its facts:
// "10 records/s" (three figures, whole numbers from 100 on: "2350 records/s"), "66.4 %".
std::string rate_text(double records_per_s);
std::string dead_text(double fraction);

}  // namespace runs
