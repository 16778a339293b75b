#pragma once

#include <cstdint>
#include <span>

#include "chart/bars.h"
#include "view/segments.h"

// The chart of U: the full-record bar, the six rows of windowed harmonic amplitudes, the
// time axis and the waveform trace. Leaves the colour at yellow.
void plot();

// The colour of a bar's top in the window: white for the full-record bar, the row's own
// colour for the others (rows may share one).
int16_t bar_colour(const ChartBar& bar);

// The time axis at mid-height in the front plane, then its arrowhead, as plot draws them.
std::span<const SceneSegment> time_axis_lines();
