#pragma once

struct ProgramState;
// The command loop's record keys: "s" saves what is on show, "c" reads record after record,
// and every completed readout is kept when the command line asked for it.

enum class Kept {
  kYes,        // kept (or there is no keep folder)
  kNotSynced,  // kept, but its folder could not be synced: it may not last a power cut
  kNo,
  kRunStopped,  // kept in the folder, if there is one, but the run it was to join stopped
};

// After a completed readout: saves it in the keep folder and adds it to the run, where
// there are those, and says where when `announce` is set. Anything but kYes has said why on
// the console.
Kept keep_readout(ProgramState& s, bool announce);

// "s": the record shown and the picture as it stands, into the save folder; nothing drawn.
void save_shown_command(ProgramState& s);

// "c": readout, redraw and again, until a key (after the record being read), Esc (at
// once, also during a wait), a readout that fails, a record that cannot be kept or the
// session's bound on the number of records.
void continuous_acquisition(ProgramState& s);
