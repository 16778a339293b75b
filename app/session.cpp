/*
 * Puts a session's options into the program state and keeps its tally of failed saves there.
 */
#include "app/session.h"

#include "app/program_state.h"

void set_session(ProgramState& s, const SessionOptions& options) {
  s.session = options;
  s.readout_sample_interval_s = options.sample_interval_s;
  s.readout_note = options.note;
  // Failures noted before this call no longer count.
  s.saves_failed = 0;
}

void note_failed_save(ProgramState& s) {
  ++s.saves_failed;
}

int failed_saves(const ProgramState& s) {
  return s.saves_failed;
}
