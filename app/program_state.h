#pragma once
// The one value a session of the program owns: the state of every floor beneath (the record,
// the view, the screen and the chart's kept work), and the shell's own: the options of the
// session, its runs, the record number being typed and the run monitor. camview_main runs
// over it; nothing of it is program-wide, so two sessions (two pictures drawn at once) share
// nothing.

#include <string>

#include "app/run_monitor.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "chart/chart_state.h"

struct ProgramState : ChartState {
  SessionOptions session;
  // Saves ("s", or a readout to keep) that failed in this session.
  int saves_failed = 0;
  SessionRuns runs;
  // The record number typed so far, to go to with Enter.
  std::string typed;
  RunMonitor monitor;
};

// Puts every piece of state that lasts between runs of camview_main back as it is when the
// program starts: both records zero and described as none, the view and the scale, the
// readout's wait limits, the driver's time-out flag and the screen services' own state.
// The selected screen and port stay selected, and s.readout_source stays as the platform's
// main set it. Tests and the fuzzer call it before each run that reuses a value.
void reset_program_state(ProgramState& s);
