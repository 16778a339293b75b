/*
 * Turns a rotation key into its mode and a mode into the fixed text that names it, keeping no
 * state.
 */
#include "state/key_mode.h"

KeyMode rotation_mode(uint8_t axis) {
  if (axis == 'x') return KeyMode::kRotateX;
  if (axis == 'y') return KeyMode::kRotateY;
  // Any other byte lands here, 'X' and 'Y' included.
  return KeyMode::kRotateZ;
}

const char* key_mode_name(KeyMode mode) {
  switch (mode) {
    case KeyMode::kCommandLoop:
      return "command loop";
    case KeyMode::kRotateX:
      return "rotation about X";
    case KeyMode::kRotateY:
      return "rotation about Y";
    case KeyMode::kRotateZ:
      return "rotation about Z";
    case KeyMode::kPanning:
      return "panning";
    case KeyMode::kTakingRecords:
      return "taking records";
  }
  return "";
}
