#pragma once
// The run monitor's two lines for the session's status strip, made of the session as it
// stands (app/run_monitor.h).

#include <string>

struct ProgramState;

// "rotation about X   run.h5   record 7 of 20   following"
std::string status_place_line(const ProgramState& s);
// "c: 312 records in 12.5 s   25 records/s   dead 12.3 %, largest gap 21.0 ms"
std::string status_facts_line(const ProgramState& s);
// "c ended: a key stopped it", a failure's words; empty when there is nothing to tell.
std::string status_outcome_line(const ProgramState& s);
