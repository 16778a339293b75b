#pragma once

#include <cstdint>

#include "screen/screen_state.h"

// The rotation mode about axis "x", "y" or "z": the left and right arrows turn the view by
// 0.05 radian. Returns the key that ended it: "q", "p", "m" or "e".
uint8_t rotate(ScreenState& s, uint8_t axis);
