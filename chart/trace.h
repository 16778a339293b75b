#pragma once

#include <cstdint>

#include "chart/chart_state.h"
#include "state/state.h"

// The waveform trace: the record as a yellow line in the front plane, centred on the time
// axis, its largest magnitude reaching the top or the floor of the box.
void trace(ChartState& s);

// Where sample i of the trace stands along the time axis, in scene units: x_max * i / N_max,
// exact in floating point (N_max is a power of two); the window truncates it.
inline double trace_x(int i) {
  return double{x_max} * i / N_max;
}

// The trace's mid-height, and how far above it a sample u stands: z_max * u / U_max / 2 in
// extended precision, unrounded (the window truncates it). u_max is the record's largest
// magnitude; an all-zero record, which has no scale, lies flat on the time axis.
inline constexpr int16_t kTraceMiddle = z_max / 2;
inline long double trace_offset(float u, float u_max) {
  return u_max == 0.0f ? 0.0L : static_cast<long double>(z_max) * u / u_max / 2.0L;
}

// The largest |u[i]| of a record of N_max samples.
float largest_magnitude(const float* u);
