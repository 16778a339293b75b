#pragma once
// How a run was taken up to one of its records, for a reader that is asked of any record
// again and again (a server's pages): the rate over the last second up to the record and the
// dead time from the run's first record to it, as run_facts.h works them out. The times are
// read afresh each time, a block at a time, from the nearest mark kept on the way: a mark
// every so many records, so that what is kept grows by a few bytes a block, not a record.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runs/run_facts.h"
#include "runs/run_file.h"

namespace runs {

struct Timing {
  std::optional<double> rate_hz;
  std::optional<double> dead_fraction;  // none without the sample interval
};

class RunTiming {
 public:
  // For the records of `run`, each covering N_max samples at `sample_interval_s` (0: not known).
  explicit RunTiming(double sample_interval_s);
  // Of records 1 .. number. False, with *error, when their times cannot be read.
  bool up_to(RunFile& run, std::int64_t number, Timing* timing, std::string* error);

 private:
  struct Mark {
    Gaps gaps;          // of the records before the mark
    std::int64_t last;  // the last of their times
  };
  std::int64_t record_ns_;
  std::mutex mutex_;
  std::vector<Mark> marks_;  // marks_[i]: the first i * kMarkEvery records
  Mark latest_;              // the furthest asked for: a followed run is asked its newest
};

}  // namespace runs
