#pragma once
// Which key loop the program waits in, for a status line to name: the command loop, the
// rotation mode about one axis or the panning mode; or that "c" is taking records. Each
// loop sets it (State::key_mode) as it takes over.

#include <cstdint>

enum class KeyMode : uint8_t { kCommandLoop, kRotateX, kRotateY, kRotateZ, kPanning, kTakingRecords };

// The rotation mode about the axis of its key, "x", "y" or "z".
KeyMode rotation_mode(uint8_t axis);

// "command loop", "rotation about X", "panning", "taking records".
const char* key_mode_name(KeyMode mode);
