#pragma once
// The command loop's record keys: "s" saves what is on show, "c" reads record after record,
// and every completed readout is kept when the command line asked for it.

// After a completed readout: saves it in the keep folder and adds it to the run, where
// there are those, and says where when `announce` is set. False, with the reason on the
// console, when it could not be kept.
bool keep_readout(bool announce);

// "s": the record shown and the picture as it stands, into the save folder; nothing drawn.
void save_shown_command();

// "c": readout, redraw and again, until a key (after the record being read), Esc (at
// once, also during a wait), a readout that fails, a record that cannot be kept or the
// session's bound on the number of records.
void continuous_acquisition();
