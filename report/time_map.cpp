/*
 * Turns amplitudes into coloured cells. colour_top picks the scale's upper end, fill_cells colours
 * each cell by its share of it, and record_time_map lays out one record's bars as cells in bands
 * before calling both. The same top must go to fill_cells and to the colour bar, or the bar would
 * not match the cells.
 */
#include "report/time_map.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "state/state.h"
#include "report/figure_style.h"

namespace report {

// Divides by top, which must be above 0, as colour_top's result is.
void fill_cells(cairo_t* cr, const std::vector<Cell>& cells, double top) {
  for (const Cell& cell : cells) {
    set_colour(cr, amplitude_colour(cell.volts / top));
    // Widened by a hair, so that no seam of the background shows between neighbours.
    cairo_rectangle(cr, cell.left - 0.15, cell.top - 0.15, cell.right - cell.left + 0.3,
                    cell.bottom - cell.top + 0.3);
    cairo_fill(cr);
  }
}

double colour_top(const double* volts, size_t count) {
  double largest = 0;
  for (size_t n = 0; n < count; ++n) {
    if (std::isfinite(volts[n])) largest = std::max(largest, volts[n]);
  }
  if (!(largest > 0)) return 1.0;
  // The next multiple of a round step a fifth or so of the largest.
  const double step = round_up(largest / 5);
  // The factor takes off rounding error: a quotient of 5.0000000000000009 would otherwise go up to
  // 6 steps instead of 5.
  return std::ceil(largest / step * (1 - 1e-12)) * step;
}

std::string row_name(const ChartBar& bar) {
  return bar.row == 0 ? "mean" : std::to_string(bar.k);
}

void record_time_map(cairo_t* cr, const Area& area, const std::vector<ChartBar>& layout,
                     const double* volts, const TimeUnit& time) {
  // Takes the last bar's row as the highest, so the layout must be ordered by row, counting from
  // 0.
  const int rows = layout.empty() ? 1 : layout.back().row + 1;
  const double band = area.height / rows;
  const double end = N_max * time.per_sample;
  const Axis x{0, end, area.left, area.right()};
  std::vector<Cell> cells;
  std::vector<Category> names;
  for (size_t b = 0; b < layout.size(); ++b) {
    const ChartBar& bar = layout[b];
    const double bottom = area.bottom() - band * bar.row;
    cells.push_back({x.at(bar.N1 * time.per_sample), bottom - band,
                     x.at(bar.N2 * time.per_sample), bottom, volts[b]});
    // Only a row's first window starts at sample 0, so each row is named once.
    if (bar.N1 == 0) names.push_back({bottom - band / 2, row_name(bar)});
  }
  const double top = colour_top(volts, layout.size());
  fill_cells(cr, cells, top);
  // Thin white rules between the bands, so that each row reads as one.
  for (int r = 1; r < rows; ++r) {
    cairo_move_to(cr, area.left, area.bottom() - band * r);
    cairo_line_to(cr, area.right(), area.bottom() - band * r);
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  x_ticks(cr, area, x, round_ticks(0, end, 8), time.name, false);
  y_categories(cr, area, names, "harmonic (cycles per record)");
  draw_frame(cr, area);
  colour_bar(cr, area, top, "amplitude (V)");
}

}  // namespace report
