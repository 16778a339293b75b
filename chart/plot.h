#pragma once

#include "chart/chart_state.h"

// The chart of s.U: the full-record bar, the six rows of windowed harmonic amplitudes, the
// time axis and the waveform trace, drawn from the chart's scene. Leaves the colour at
// yellow.
void plot(ChartState& s);
