#pragma once
// The 3-D part of the report's figure, in the window's own geometry: the scene box, the
// chart's bars, the time axis and the waveform, each point through the system's
// projection at the view shown, and the labels of the rows and of the time axis.

#include <cairo.h>

#include <vector>

#include "report/measured_bars.h"

namespace report {

// Draws onto cr in window pixels (one pixel one unit), clipped to a margin around the
// scene box so that a bar far taller than the box cannot make the figure huge.
void draw_scene(cairo_t* cr, const std::vector<MeasuredBar>& bars);

}  // namespace report
