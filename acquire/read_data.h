#pragma once
// Takes one record from the transient recorder at station 17 into `s.datas` (raw codes)
// and `s.U` (volts), after the module at station 11 has signalled the trigger.

#include <cstdint>

#include "screen/screen_state.h"

// 1 when a record was read and converted; 0 when the run gave up (wrong limits, no
// trigger, no LAM, no answer from the crate, or Esc), which it reports in one line on
// the console and leaves both records all zero.
int16_t read_data(ScreenState& s);

// The readouts that gave up since the start, or since the count was cleared, but for those
// Esc abandoned: a scripted run ends with a status of its own when there were any.
int readouts_given_up(const State& s);
// The line the last readout that gave up wrote (Esc's too); empty before any did.
const char* last_readout_failure(const State& s);
void clear_readouts_given_up(State& s);

// Converts the codes in `datas` into volts in `U`, as every readout does; a record read
// back from a file is shown through it too.
void convert_to_volts(State& s);

// How long the readout waits for station 11's trigger: the experiment decides when it
// comes, so the limit is generous.
inline constexpr int32_t kTriggerWaitLimitMs = 10 * 60 * 1000;
// How long it waits for the recorder's LAM: after the trigger a record is complete
// within milliseconds.
inline constexpr int32_t kLamWaitLimitMs = 1000;

// Gives both waits the same limit (scripted runs shorten them); a negative value puts
// back the limits above.
void set_readout_wait_limit_ms(State& s, int32_t ms);
