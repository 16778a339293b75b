#pragma once
// The state a test binary drives the program over, as one session of it would: one value
// that its tests share as `s`, put back with reset_program_state where a test needs a fresh
// start. A test of many sessions at once makes values of its own.

#include "app/program_state.h"

inline ProgramState& test_state() {
  static ProgramState state;
  return state;
}

inline ProgramState& s = test_state();
