#pragma once

#include "state/state.h"

// Fills U with the start-up signal: its four quarters hold 1, 2, 4 and 8 periods of a unit
// sine, each starting at phase 0. record_info says so; datas is left alone.
void fill_test_signal(State& s);
