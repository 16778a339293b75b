#pragma once
// What the window's status strip says of the run under way or on show, beneath the line of
// the record itself: which key loop the program is in, which run file and which of its
// records is shown, and how the records were taken (how many, over how long, how fast, and
// the dead time between them). What it says stays until something else is shown in its
// place: a continuous acquisition's facts until a run is stepped through, and the other way
// round.

#include <chrono>
#include <string>

// "c" begins, takes a record read at `read_at`, ends.
void monitor_continuous_begin();
void monitor_continuous_record(std::chrono::system_clock::time_point read_at);
void monitor_continuous_end();

// A record of the stepped run was put on show (a step, following, the start): its facts,
// brought up to its present count, take the place of those of a continuous acquisition.
void monitor_run_shown();

// The typed-in record number waiting for Enter, shown on the run's line (empty: none).
void monitor_typed_number(const std::string& digits);

// "rotation about X   run.h5   record 7 of 20   following"
std::string monitor_place_line();
// "c: 312 records in 12.5 s   25 records/s   dead 12.3 %, largest gap 21.0 ms"
std::string monitor_facts_line();

// Forgets everything, as at start-up.
void reset_run_monitor();
