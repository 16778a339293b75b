#pragma once
// The command loop's keys for a run beyond Page Up, Page Down, Home and End: a record
// number typed in and Enter, "-" and "+" for 100 records back and on, "f" to follow the run
// as another program writes it; and "v", which puts the view back as it was at start.

#include <cstdint>

struct ProgramState;

// Acts on the key when it is one of these; true when it was (nothing else is to be done
// with it). Without a run open the run's keys do nothing, and any key but a digit,
// Backspace or Enter drops a number being typed.
bool record_key(ProgramState& s, uint8_t a);

// Forgets a number being typed, as at start-up.
void reset_record_keys(ProgramState& s);

// The command loop's wait for its next key. While a run is followed, each new record is
// shown as it lands, at most as often as the screen shows pictures.
uint8_t wait_command_key(ProgramState& s);
