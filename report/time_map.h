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
// A grid of cells as one image stretched over the area, every pixel one cell, so that a
// figure of thousands of cells stays small: each cell's colour the amplitude scale's at
// volts / top, a cell whose volts are not a number left white. volts holds columns x rows,
// column after column from the left, each column from the bottom up.
void fill_grid(cairo_t* cr, const Area& area, int columns, int rows,
               const std::vector<double>& volts, double top);
// The colour bar's top: the first multiple of a round step at or above the largest
// amplitude (1 when there is none above 0).
double colour_top(const double* volts, size_t count);

// A vertical colour bar for amplitudes 0 to `top` volts, right of `beside`, numbered at both
// ends at least, in V, mV or \u00b5V as `top` reads best; named "quantity (unit)", or by
// the unit alone when quantity is empty.
void colour_bar(cairo_t* cr, const Area& beside, double top, const std::string& quantity);
inline constexpr double kColourBarRoom = 62;  // what a colour bar and its labels take

// One record's time-frequency map: a band for each row of the layout, the full record at
// the bottom and the highest harmonic at the top, each window a cell at its place in time.
// volts holds one amplitude for each bar of the layout, in its order.
void record_time_map(cairo_t* cr, const Area& area, const std::vector<ChartBar>& layout,
                     const double* volts, const TimeUnit& time);

// A row's name on an axis: "2 \u00d7 |mean|" for the full record (its bar is an amplitude,
// twice the magnitude of the mean level), else its harmonic.
std::string row_name(const ChartBar& first_bar_of_row);
// The same in words, for a legend or a map's name: "full record (2 \u00d7 |mean|)", "1 cycle
// per record", "32 cycles per record".
std::string row_words(const ChartBar& first_bar_of_row);

}  // namespace report
