#pragma once
// What the command line asked of a run beyond what camview does without options: where
// records and pictures are saved, and which record is shown at start.

#include <cstdint>
#include <optional>
#include <string>

#include "records/record_file.h"

struct SessionOptions {
  // Where "s" saves the record and the picture; empty: saving is off (the tests and the
  // fuzzer run without a folder to write to).
  std::string save_dir;
  // Every completed readout is saved here as a record at once; empty: none is kept.
  std::string keep_dir;
  // Continuous acquisition ("c") stops after this many records, or once it has run this
  // many nanoseconds; 0: no such bound.
  std::int64_t record_bound = 0;
  std::int64_t duration_bound_ns = 0;
  // Whether a key stops a bounded "c" early, as in a window. A script's keys are all typed
  // before the run starts, so the render tool's bounded run ends by its bound alone.
  bool keys_stop_bounded_run = true;
  // Shown at start instead of the test signal, and the record file it was read from (empty
  // when it is a run's record; "-" for standard input).
  std::optional<records::Record> start_record;
  std::string start_file;
  // Every completed readout is added to this run file before it is drawn; empty: none.
  // An existing file is added to only with append_run, and only when its facts match.
  std::string run_file;
  bool append_run = false;
  // A run to step through, its record step_record (from 1; 0: the last) shown at start.
  // Empty: the run readouts are added to is stepped through, if there is one.
  std::string step_file;
  std::int64_t step_record = 0;
  // The recorder's sample interval in seconds, which every readout's record carries and a
  // run begun here keeps; 0: not given.
  double sample_interval_s = 0;
  // The stepped run is followed from the start: each new record shown as it lands.
  bool follow = false;
  // Said of a run begun here: the user's note, and the simulated bench's signal and seed
  // (empty and none on the real card, or when the noise is new at every readout).
  std::string note;
  std::string sim_signal;
  std::optional<std::uint32_t> sim_seed;
};

struct ProgramState;

// The options of the run under way (s.session); camview_main sets them (and the readouts'
// sample interval and note from them), a reset of the program's state puts back the defaults.
void set_session(ProgramState& s, const SessionOptions& options);

// Saves ("s", or a readout to keep) that failed in this session, each reported on the
// console as it happened; the render tool ends with the output status when any did.
void note_failed_save(ProgramState& s);
int failed_saves(const ProgramState& s);
