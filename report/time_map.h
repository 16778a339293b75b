#pragma once
// Amplitudes as heat maps: each cell filled with the amplitude scale's colour of its volts,
// beside a colour bar in volts.

#include <cairo.h>

#include <vector>

#include "chart/bars.h"
#include "report/plot_axes.h"

namespace report {

// A cell on the page and its amplitude in volts.
struct Cell {
  double left, top, right, bottom;
  double volts;
};
// Fills every cell, its colour the amplitude scale's at volts / top.
void fill_cells(cairo_t* cr, const std::vector<Cell>& cells, double top);
// The colour bar's top: the first multiple of a round step at or above the largest
// amplitude (1 when there is none above 0).
double colour_top(const double* volts, size_t count);

// One record's time-frequency map: a band for each row of the layout, the full record at
// the bottom and the highest harmonic at the top, each window a cell at its place in time.
// volts holds one amplitude for each bar of the layout, in its order.
void record_time_map(cairo_t* cr, const Area& area, const std::vector<ChartBar>& layout,
                     const double* volts, const TimeUnit& time);

// A row's name on an axis: "mean" for the full record, else its harmonic.
std::string row_name(const ChartBar& first_bar_of_row);

}  // namespace report
