#include "runs/run_timing.h"

#include <algorithm>
#include <span>

#include "state/state.h"

namespace runs {

namespace {

constexpr std::int64_t kMarkEvery = 1 << 16;
// The times the rate is looked for in: a run faster than this many records a second is
// measured over these.
constexpr std::int64_t kRateTimes = 4096;

}  // namespace

RunTiming::RunTiming(double sample_interval_s)
    : record_ns_(record_span_ns(sample_interval_s, N_max)), marks_{Mark{{}, 0}}, latest_{{}, 0} {}

bool RunTiming::up_to(RunFile& run, std::int64_t number, Timing* timing, std::string* error) {
  *timing = {};
  if (number <= 0) return true;
  std::vector<std::int64_t> times;
  Mark at;
  {
    const std::lock_guard held(mutex_);
    at = marks_[std::min<std::size_t>(marks_.size() - 1, std::size_t(number / kMarkEvery))];
    if (latest_.gaps.records <= number && latest_.gaps.records > at.gaps.records) at = latest_;
  }
  // From the mark, a block at a time, marking each block's end on the way.
  for (std::int64_t done = at.gaps.records; done < number;) {
    const std::int64_t block = std::min(number - done, kMarkEvery - done % kMarkEvery);
    times.clear();
    if (!run.read_times(done, block, &times, error)) return false;
    if (std::int64_t(times.size()) != block) {
      *error = "the times of " + run.name() + " end before record " + std::to_string(number);
      return false;
    }
    at.gaps = more_gaps(at.gaps, at.last, times, record_ns_);
    at.last = times.back();
    done += block;
    if (done % kMarkEvery == 0) {
      const std::lock_guard held(mutex_);
      if (marks_.size() == std::size_t(done / kMarkEvery)) marks_.push_back(at);
    }
  }
  {
    const std::lock_guard held(mutex_);
    if (at.gaps.records > latest_.gaps.records) latest_ = at;
  }
  if (record_ns_ > 0) timing->dead_fraction = dead_fraction(at.gaps);
  const std::int64_t first = std::max<std::int64_t>(0, number - kRateTimes);
  times.clear();
  if (!run.read_times(first, number - first, &times, error)) return false;
  timing->rate_hz = rate_over_last_second(times);
  return true;
}

}  // namespace runs
