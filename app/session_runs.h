#pragma once
// The session's run files: the one every completed readout is added to, and the one Page
// Up, Page Down, Home and End step through (the same one unless a run was opened to show).
// With no run open, those keys do nothing, as before runs were kept.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_monitor.h"
#include "app/session.h"
#include "runs/run_file.h"
#include "runs/run_watch.h"

// The session's runs as they stand.
struct SessionRuns {
  std::unique_ptr<runs::RunFile> written;  // readouts go here
  // The run asked for, while it has no record: its file is made with the first, so that a
  // session that takes none leaves nothing behind.
  struct RunToBegin {
    std::string path;
    runs::Existing existing = runs::Existing::kRefuse;
    double sample_interval_s = 0;
    runs::RunNotes notes;
  };
  std::optional<RunToBegin> to_begin;
  std::unique_ptr<runs::RunFile> opened;   // a run opened to show, when not the one written
  // The record of the stepped run shown, from 0; none when the record shown is not one of it.
  std::optional<std::int64_t> position;
  // Following the stepped run: its writes, when another program makes them, and whether one
  // was seen that has not been looked at yet, held back since a picture was shown lately.
  // A run another program writes is followed by its name too: `name` is the run asked for
  // (while it is awaited, no run is open), `told` what was last said of where it leads.
  struct Follow {
    bool on = false;
    std::unique_ptr<runs::RunWatch> watch;
    std::string name, told;
    bool pending = false;
    std::chrono::steady_clock::time_point shown{};
  };
  Follow follow;
};

struct ProgramState;

// Opens the runs the options name, before anything runs: the stepped run's chosen record
// becomes the start record. Empty, or why a run cannot be opened or begun.
std::string open_session_runs(ProgramState& s, SessionOptions* options);
// Syncs and closes them; empty, or why the run written could not be finished.
std::string close_session_runs(ProgramState& s);

// After a completed readout: adds it to the run being written, if there is one, and says
// where when `announce` is set. False, with the reason on the console, when it could not be
// added: the run then stops, keeping every record before.
bool add_readout_to_run(ProgramState& s, bool announce);

// The run readouts are added to: its path (empty when none was asked for), its records, and
// whether it still takes more (not after a failure stopped it). A run not yet made has none.
struct WrittenRun {
  std::string path;
  std::int64_t count = 0;
  bool taking = false;
};
WrittenRun written_run(const ProgramState& s);

// After a readout that gave up: the record shown is none of the run's.
void leave_run_position(ProgramState& s);

// Page Up, Page Down, Home or End (the second bytes of those extended keys) with a run
// open: shows the record stepped to, redrawn as a readout of its codes is, and says which
// it is. False for any other key, or when no run is open.
bool step_through_run(ProgramState& s, uint8_t key);

// "Record K of N, read <time>" while the record shown is one of the stepped run; empty
// otherwise.
std::string run_position(const ProgramState& s);

// Shows record k (from 0) of the stepped run, cut to the run's records, as a step does;
// false when no run is open. Ends following, as every step does.
bool step_to_run_record(ProgramState& s, std::int64_t k);
// Steps by `delta` records from the record shown (from past the last when it is none of the
// run's); false when no run is open.
bool step_run_by(ProgramState& s, std::int64_t delta);

// Following: the stepped run's newest record is shown now and each new one as it lands,
// until a step. False when no run is open.
bool follow_run(ProgramState& s);
bool following_run(const ProgramState& s);
// Ends following, as a readout does: its record is none of the run's.
void stop_following(ProgramState& s);
// What a wait for a key also waits for while following: the descriptor that becomes
// readable when another program writes the run (-1: none), and the time until a change
// already seen may be shown (-1: none waits).
int follow_descriptor(const ProgramState& s);
int follow_wait_ms(const ProgramState& s, int pictures_per_second);
// Shows the newest record when the run has grown and a picture may be shown again, at most
// `pictures_per_second` a second; true when it drew. The run followed is the file opened,
// wherever its name goes; when its name leads to a new run (or to the first, awaited), that
// one is opened and followed. What became of the name is said, on the console and in the
// strip.
bool follow_step(ProgramState& s, int pictures_per_second);

// Where the record shown stands in the stepped run.
RunPlace run_place(const ProgramState& s);
// The stepped run, when one is open; null otherwise.
runs::RunFile* stepped_run(const ProgramState& s);
