#pragma once

// Puts every piece of state that lasts between runs of camview_main back as it is when the
// program starts: both records zero, the view and the scale, the readout's wait limits,
// the driver's time-out flag and the screen services' own state. The selected screen
// and port stay selected. Tests and the fuzzer call it before each run.
void reset_program_state();
