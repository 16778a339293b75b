#pragma once
// The 3-D panel of a record's figure: the chart's scene through the view shown, each point
// through the system's projection unrounded, the bars filled and drawn from the farthest
// to the nearest so that nearer bars hide what lies behind them, the amplitude read off
// grid lines on the back walls, the waveform read off its own scale in the front plane,
// and the labels outside the bars' floor, times in the figure's time unit.

#include <cairo.h>

#include "chart/scene.h"
#include "report/plot_axes.h"

namespace report {

// Draws onto cr in window pixels (one pixel one unit), clipped to a margin around the
// scene box so that a bar far taller than the box cannot make the figure huge.
void draw_scene(const State& s, cairo_t* cr, const ChartScene& scene, const TimeUnit& time);

}  // namespace report
