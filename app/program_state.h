#pragma once

// Puts every piece of state that lasts between runs of camview_main back as it is when the
// program starts: both records zero and described as none, the view and the scale, the
// readout's wait limits, the driver's time-out flag and the screen services' own state.
// The selected screen and port stay selected, and readout_source stays as the platform's
// main set it. Tests and the fuzzer call it before each run.
void reset_program_state();
