#pragma once

#include <cstdint>

struct ProgramState;

// The command loop: the up and down keys double and halve the bar scale, "r" reads a new
// record, each with a full redraw; "s" saves the record and the picture, "c" reads records
// one after another (app/record_commands.h). Returns the key that needs the caller: "x", "y", "z",
// "m", "p" or "q".
uint8_t equation(ProgramState& s);
