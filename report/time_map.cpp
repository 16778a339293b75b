#include "report/time_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

void fill_grid(cairo_t* cr, const Area& area, int columns, int rows,
               const std::vector<double>& volts, double top) {
  if (columns <= 0 || rows <= 0) return;
  Surface image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns, rows));
  const int stride = cairo_image_surface_get_stride(image.get());
  unsigned char* pixels = cairo_image_surface_get_data(image.get());
  const auto byte = [](double channel) {
    return static_cast<uint32_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
  };
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const double v = volts[static_cast<size_t>(c) * rows + r];
      const Rgb colour = std::isnan(v) ? Rgb{1, 1, 1} : amplitude_colour(v / top);
      auto* pixel = reinterpret_cast<uint32_t*>(pixels + (rows - 1 - r) * stride) + c;
      *pixel = byte(colour.r) << 16 | byte(colour.g) << 8 | byte(colour.b);
    }
  }
  cairo_surface_mark_dirty(image.get());
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  cairo_translate(cr, area.left, area.top);
  cairo_scale(cr, area.width / columns, area.height / rows);
  cairo_set_source_surface(cr, image.get(), 0, 0);
  // Cells, not a picture to smooth: each pixel stays a sharp block.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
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

void colour_bar(cairo_t* cr, const Area& beside, double top, const std::string& quantity) {
  const Area bar{beside.right() + 10, beside.top, 9, beside.height};
  constexpr int kSteps = 256;
  std::vector<double> steps;
  for (int s = 0; s < kSteps; ++s) steps.push_back(top * (s + 0.5) / kSteps);
  fill_grid(cr, bar, 1, kSteps, steps, top);
  cairo_rectangle(cr, bar.left, bar.top, bar.width, bar.height);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kThin);
  cairo_stroke(cr);
  // Round numbers between the ends where the bar has room; the top always numbered, to the
  // decimals of the step it is a multiple of (colour_top's).
  const VoltUnit unit = volt_unit(top);
  const double high = top * unit.per_volt;
  const Axis y{0, high, bar.bottom(), bar.top};
  Ticks ticks = spaced_ticks(cr, y, 0, high, bar.height < 40 ? 1 : 4, Along::kUpright);
  if (ticks.values.back() < high * (1 - 1e-9)) {
    const double step = ticks.values.size() > 1 ? ticks.values[1] - ticks.values[0] : high;
    if (bar.height < 40) ticks.values.resize(1);
    // A round number too close under the top would crowd its label; on a bar too short for
    // two numbers, the top alone.
    const auto crowds = [&] {
      const double under = ticks.values.back();
      return high - under < step / 2 ||
             (high - under) * bar.height / high <
                 tick_room(cr, tick_text(under, ticks.decimals), "", Along::kUpright);
    };
    while (!ticks.values.empty() && crowds()) ticks.values.pop_back();
    ticks.values.push_back(high);
    ticks.decimals = std::max(ticks.decimals, decimals_of(round_up(high / 5)));
  }
  set_font(cr, kLabelSize);
  double widest = 0;
  for (const double value : ticks.values) {
    const double at = y.at(value);
    cairo_move_to(cr, bar.right(), at);
    cairo_line_to(cr, bar.right() + 3.5, at);
    cairo_set_line_width(cr, kThin * 1.5);
    cairo_stroke(cr);
    const std::string text = tick_text(value, ticks.decimals);
    widest = std::max(widest, text_width(cr, text));
    text_at(cr, bar.right() + 6, at, text, Anchor::kLeft);
  }
  // A unit alone stands upright over the bar; a longer name reads upward beside it.
  if (quantity.empty()) {
    text_at(cr, bar.left, bar.top - 3, unit.name, Anchor::kLeft, Rise::kAbove);
  } else {
    text_upward(cr, bar.right() + 6 + widest + 8, bar.top + bar.height / 2,
                quantity + " (" + unit.name + ")");
  }
}

std::string row_name(const ChartBar& bar) {
  return bar.row == 0 ? "2 \u00d7 |mean|" : std::to_string(bar.k);
}

std::string row_words(const ChartBar& bar) {
  if (bar.row == 0) return "full record (2 \u00d7 |mean|)";
  return bar.k == 1 ? "1 cycle per record" : std::to_string(bar.k) + " cycles per record";
}

void record_time_map(cairo_t* cr, const Area& area, const std::vector<ChartBar>& layout,
                     const double* volts, const TimeUnit& time) {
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
  x_ticks(cr, area, x, spaced_ticks(cr, x, 0, end, ticks_along(area.width), Along::kLevel),
          time.name, false);
  y_categories(cr, area, names, "harmonic (cycles per record)");
  draw_frame(cr, area);
  colour_bar(cr, area, top, "amplitude");
}

}  // namespace report
