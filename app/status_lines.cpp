/*
 * Passes parts of the session state to the run monitor's formatters, keeping nothing between
 * calls.
 */
#include "app/status_lines.h"

#include "app/program_state.h"
#include "app/run_monitor.h"
#include "app/session_runs.h"

std::string status_place_line(const ProgramState& s) {
  return monitor_place_line(s.key_mode, run_place(s), following_run(s), s.session, s.record_info,
                            s.typed);
}

// Draws on the monitor alone, as the outcome line does.
std::string status_facts_line(const ProgramState& s) {
  return monitor_facts_line(s.monitor);
}

std::string status_outcome_line(const ProgramState& s) {
  return monitor_outcome_line(s.monitor);
}
