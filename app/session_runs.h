#pragma once
// The session's run files: the one every completed readout is added to, and the one Page
// Up, Page Down, Home and End step through (the same one unless a run was opened to show).
// With no run open, those keys do nothing, as before runs were kept.

#include <cstdint>
#include <string>

#include "app/session.h"

// Opens the runs the options name, before anything runs: the stepped run's chosen record
// becomes the start record. Empty, or why a run cannot be opened or begun.
std::string open_session_runs(SessionOptions* options);
// Syncs and closes them; empty, or why the run written could not be finished.
std::string close_session_runs();

// After a completed readout: adds it to the run being written, if there is one, and says
// where when `announce` is set. False, with the reason on the console, when it could not be
// added: the run then stops, keeping every record before.
bool add_readout_to_run(bool announce);

// After a readout that gave up: the record shown is none of the run's.
void leave_run_position();

// Page Up, Page Down, Home or End (the second bytes of those extended keys) with a run
// open: shows the record stepped to, redrawn as a readout of its codes is, and says which
// it is. False for any other key, or when no run is open.
bool step_through_run(uint8_t key);

// "Record K of N, read <time>" while the record shown is one of the stepped run; empty
// otherwise.
std::string run_position();
