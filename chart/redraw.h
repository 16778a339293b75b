#pragma once

#include "chart/chart_state.h"

// Clears the screen and draws frame and chart from the current state.
void redraw(ChartState& s);
