#pragma once
// What the window's status strip says of the run under way or on show, beneath the line of
// the record itself: which key loop the program is in, which run file and which of its
// records is shown, and how the records were taken (how many, over how long, how fast, and
// the dead time between them). What it says stays until something else is shown in its
// place: a continuous acquisition's facts until a run is stepped through, and the other way
// round. The monitor keeps what it measured; what else it says it is given.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/session.h"
#include "runs/run_facts.h"
#include "runs/run_file.h"
#include "state/key_mode.h"
#include "state/state.h"

// Where the record shown stands in the stepped run.
struct RunPlace {
  std::string path;         // the stepped run, empty when none is open
  std::int64_t record = 0;  // from 1; 0 when the record shown is none of the run's
  std::int64_t count = 0;
  double sample_interval_s = 0;
  std::string awaited;  // with no run open: the run a follower waits for, until it is made
};

// What the monitor has measured, and of what.
struct RunMonitor {
  enum class Facts { kNone, kContinuous, kRun };
  Facts facts = Facts::kNone;
  // What the read times of the records measured say so far, and the times of the last
  // second of them (with the one before), which the rate needs: a long run keeps no more.
  runs::Gaps gaps;
  std::vector<std::int64_t> times;
  std::int64_t record_ns = 0;
  // The run whose facts these are, and the continuous acquisition's own clock.
  std::string run_path;
  std::chrono::steady_clock::time_point began{}, last{};
  // How the last command ended, and the words of a failure it met: kept apart from the run's
  // facts, which measuring afresh leaves.
  struct Outcome {
    std::string line;
    std::string failure;
  };
  Outcome outcome;
};

// "c" begins (its records `sample_interval_s` apart, added to `run_file` or to none when
// empty), takes a record read at `read_at`, ends for the reason `why` ("a key stopped it", a
// failure's words) in `session`.
void monitor_continuous_begin(RunMonitor& m, double sample_interval_s,
                              const std::string& run_file);
// A record of "c" was completed at `completed`, on the monotonic clock: its rate and dead
// time are measured there, whatever the wall clock that stamps the records does meanwhile.
void monitor_continuous_record(RunMonitor& m, std::chrono::steady_clock::time_point completed);
void monitor_continuous_end(RunMonitor& m, const std::string& why, const SessionOptions& session);

// A failure's words, as the console said them: the strip keeps them until the next command.
void monitor_failure_said(RunMonitor& m, const std::string& words);
// The words of the failure said since the last command began; empty when none was.
const std::string& monitor_failure(const RunMonitor& m);
// A command begins: what the strip said of the last one's end goes.
void monitor_next_command(RunMonitor& m);
// Words the strip keeps on its last lines until the next command, such as the keys of h.
void monitor_show_until_next_command(RunMonitor& m, const std::string& words);

// A record of the stepped run `run` was put on show (a step, following, the start), at
// `place`: its facts, brought up to the run's present count, take the place of those of a
// continuous acquisition.
void monitor_run_shown(RunMonitor& m, const RunPlace& place, runs::RunFile& run);

// "rotation about X   run.h5   record 7 of 20   following" (or "run.h5   waiting for it to
// be made" while a follower awaits it): the key loop `mode`, the stepped
// run's `place` and whether it is `following`, the session's run written and record file
// opened (shown while `shown` is its record), and the record number `typed` so far.
std::string monitor_place_line(KeyMode mode, const RunPlace& place, bool following,
                               const SessionOptions& session, const RecordInfo& shown,
                               const std::string& typed);
// "c: 312 records in 12.5 s   25 records/s   dead 12.3 %, largest gap 21.0 ms"
std::string monitor_facts_line(const RunMonitor& m);
// How the last command ended, until the next begins: "c ended: a key stopped it", a
// failure's words; empty when there is nothing to tell.
std::string monitor_outcome_line(const RunMonitor& m);

// A stretch of time to three figures: "21.0 ms", "12.5 s", "2 min 05 s", "2 h 00 min".
std::string monitor_duration_text(double seconds);
