#pragma once

#include <cstdint>

#include "screen/screen_state.h"

// The panning mode: the arrows move the picture 5 pixels at a time; "x", "y", "z" enter
// the rotation mode from here. Returns the key that ended it: "q", "p" or "e".
uint8_t move_axis(ScreenState& s);
