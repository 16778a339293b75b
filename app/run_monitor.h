#pragma once
// What the window's status strip says of the run under way or on show, beneath the line of
// the record itself: which key loop the program is in, which run file and which of its
// records is shown, and how the records were taken (how many, over how long, how fast, and
// the dead time between them). What it says stays until something else is shown in its
// place: a continuous acquisition's facts until a run is stepped through, and the other way
// round.

#include <chrono>
#include <string>

// "c" begins, takes a record read at `read_at`, ends for the reason `why` ("a key stopped
// it", a failure's words).
void monitor_continuous_begin();
void monitor_continuous_record(std::chrono::system_clock::time_point read_at);
void monitor_continuous_end(const std::string& why);

// A failure's words, as the console said them: the strip keeps them until the next command.
void monitor_failure_said(const std::string& words);
// The words of the failure said since the last command began; empty when none was.
const std::string& monitor_failure();
// A command begins: what the strip said of the last one's end goes.
void monitor_next_command();

// A record of the stepped run was put on show (a step, following, the start): its facts,
// brought up to its present count, take the place of those of a continuous acquisition.
void monitor_run_shown();

// The typed-in record number waiting for Enter, shown on the run's line (empty: none).
void monitor_typed_number(const std::string& digits);

// "rotation about X   run.h5   record 7 of 20   following"
std::string monitor_place_line();
// "c: 312 records in 12.5 s   25 records/s   dead 12.3 %, largest gap 21.0 ms"
std::string monitor_facts_line();
// How the last command ended, until the next begins: "c ended: a key stopped it", a
// failure's words; empty when there is nothing to tell.
std::string monitor_outcome_line();

// A stretch of time to three figures: "21.0 ms", "12.5 s", "2 min 05 s", "2 h 00 min".
std::string monitor_duration_text(double seconds);

// Forgets everything, as at start-up.
void reset_run_monitor();
