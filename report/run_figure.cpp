#include "report/run_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "state/crate_modules.h"
#include "state/state.h"
#include "report/figure_style.h"
#include "report/number_text.h"
#include "report/plot_axes.h"
#include "report/time_map.h"

namespace report {

namespace {

constexpr double kMargin = 24;
constexpr double kPlotLeft = 86;
constexpr double kPlotWidth = 560;
constexpr double kLegendRoom = 40;   // the mean panel's legend beside it
constexpr double kLegendEntry = 13;
constexpr int kImageColumns = 2 * kMostRunColumns;  // pixels across a heat map
constexpr double kTitleLine = kTitleSize + 4;
constexpr double kNoteLine = kNoteSize + 3;
constexpr double kStripHeight = 22;  // a row of one window
constexpr double kMapHeight = 62;    // a row of several
constexpr double kBetween = 26;      // between panels, with the next panel's title
constexpr double kMeanHeight = 150;
constexpr double kBelowLast = 40;    // the numbers and name of the time axis
constexpr const char* kMeanTitle = "Each row's mean amplitude over its windows";

// A row of the layout: where its bars start among a record's amplitudes, and how many.
struct RowSpan {
  // Points into the caller's layout, so the bars must outlive the row, and first[w] is the row's
  // window w.
  const ChartBar* first;
  size_t at, count;
};

// The rows from the highest harmonic down to the full record, as a record's map stacks them.
std::vector<RowSpan> rows_of(std::span<const ChartBar> layout) {
  std::vector<RowSpan> rows;
  for (size_t b = 0; b < layout.size(); ++b) {
    if (rows.empty() || layout[b].row != rows.back().first->row) {
      rows.push_back({&layout[b], b, 0});
    }
    ++rows.back().count;
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// The records gathered into columns along the horizontal axis, the same number of records
// in a row to each (one, when they fit), each column's value of every bar by the reduction
// asked for, and where on the axis each column begins and ends.
struct Columns {
  int count = 0;
  size_t per_column = 1;
  double low = 0, high = 1;         // the axis's values at its two ends
  std::vector<double> left, right;  // count
  std::vector<double> value;        // count x bars
};

// Exact to the nanosecond where the time between fits in 64 bits of them, as that between
// any two records of a run does but for those at the clock's two ends.
double seconds_between(std::chrono::system_clock::time_point from,
                       std::chrono::system_clock::time_point to) {
  using namespace std::chrono;
  const std::int64_t a = duration_cast<nanoseconds>(from.time_since_epoch()).count();
  const std::int64_t b = duration_cast<nanoseconds>(to.time_since_epoch()).count();
  std::int64_t between = 0;
  if (!__builtin_sub_overflow(b, a, &between)) {
    return duration<double>(nanoseconds(between)).count();
  }
  return (double(b) - double(a)) / 1e9;
}

// The seconds since the midnight (UTC) before a time, whatever day of the clock it is on.
double seconds_of_day(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  constexpr std::int64_t kDay = 86'400'000'000'000;
  const std::int64_t ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
  return duration<double>(nanoseconds(ns % kDay + (ns % kDay < 0 ? kDay : 0))).count();
}

int64_t number_of(const RunAmplitudes& run, size_t r) {
  return run.numbers.empty() ? static_cast<int64_t>(r) + 1 : run.numbers[r];
}

// The records whose time steps back from the one before them: a clock set back, or runs
// joined.
std::vector<size_t> steps_back(const RunAmplitudes& run) {
  std::vector<size_t> found;
  for (size_t r = 1; r < run.read_at.size(); ++r) {
    if (run.read_at[r] < run.read_at[r - 1]) found.push_back(r);
  }
  return found;
}

// The axis value of each record: its number, or its seconds from the first record. A run
// whose records share one time, or whose times step back, is drawn by number: time cannot
// place every record then, and a record is never left out.
std::vector<double> record_places(const RunAmplitudes& run, bool times_step_back, RunTime* time) {
  const size_t n = run.read_at.size();
  std::vector<double> at(n);
  if (*time != RunTime::kRecordNumber && n > 1 &&
      (times_step_back || seconds_between(run.read_at.front(), run.read_at.back()) <= 0)) {
    *time = RunTime::kRecordNumber;
  }
  for (size_t r = 0; r < n; ++r) {
    at[r] = *time == RunTime::kRecordNumber
                ? static_cast<double>(number_of(run, r))
                : seconds_between(run.read_at.front(), run.read_at[r]);
  }
  return at;
}

Columns gather(const RunAmplitudes& run, const std::vector<double>& at, RunTime time,
               Reduction reduction) {
  Columns columns;
  const size_t n = at.size();
  const size_t bars = run.layout.size();
  columns.per_column = (n + kMostRunColumns - 1) / kMostRunColumns;
  columns.count = static_cast<int>((n + columns.per_column - 1) / columns.per_column);
  // A record stands for the time until the next, as they usually come (the median time
  // between them); a number for itself.
  double step = 1.0;
  if (time != RunTime::kRecordNumber && n > 1) {
    std::vector<double> between;
    for (size_t r = 1; r < n; ++r) between.push_back(at[r] - at[r - 1]);
    std::nth_element(between.begin(), between.begin() + between.size() / 2, between.end());
    if (between[between.size() / 2] > 0) step = between[between.size() / 2];
  }
  const double before = time == RunTime::kRecordNumber ? 0.5 : 0.0;
  columns.value.assign(static_cast<size_t>(columns.count) * bars, 0.0);
  for (int c = 0; c < columns.count; ++c) {
    const size_t first = static_cast<size_t>(c) * columns.per_column;
    const size_t end = std::min(n, first + columns.per_column);
    columns.left.push_back(at[first] - before);
    // A column reaches the next one unless a pause of more than five records' time parts
    // them: the bench reads records early or late, and a run's first readout takes longer.
    const double next = end < n ? at[end] - before : INFINITY;
    columns.right.push_back(next - (at[end - 1] - before) <= 5 * step ? next
                                                                     : at[end - 1] - before + step);
    double* value = &columns.value[static_cast<size_t>(c) * bars];
    for (size_t b = 0; b < bars; ++b) {
      double v = reduction == Reduction::kLargest ? -std::numeric_limits<double>::infinity() : 0;
      for (size_t r = first; r < end; ++r) {
        const double a = run.volts[r * bars + b];
        v = reduction == Reduction::kMean ? v + a : reduction == Reduction::kLargest ? std::max(v, a) : a;
      }
      value[b] = reduction == Reduction::kMean ? v / static_cast<double>(end - first) : v;
    }
  }
  columns.low = columns.left.front();
  columns.high = columns.right.back();
  return columns;
}

// The column whose span holds the axis value x, or -1 where none does (a gap in the run).
int column_at(const Columns& columns, double x) {
  const auto after = std::upper_bound(columns.left.begin(), columns.left.end(), x);
  if (after == columns.left.begin()) return -1;
  const int c = static_cast<int>(after - columns.left.begin()) - 1;
  return x < columns.right[static_cast<size_t>(c)] ? c : -1;
}

// strftime leaves the array's contents unspecified when the text does not fit, so a format longer
// than those used here may need a larger buffer.
std::string utc_text(std::chrono::system_clock::time_point t, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// The horizontal axis under a panel: numbers of records, seconds, or times of day in UTC.
void time_ticks(cairo_t* cr, const Area& area, const Columns& columns, const RunAmplitudes& run,
                RunTime time) {
  const Axis x{columns.low, columns.high, area.left, area.right()};
  if (time == RunTime::kRecordNumber) {
    // Whole numbers only: a run of a few records is numbered one by one.
    const double first = std::ceil(columns.low), last = std::floor(columns.high);
    const Ticks ticks = spaced_ticks(
        cr, x, first, last,
        static_cast<int>(std::clamp(last - first, 1.0, static_cast<double>(ticks_along(area.width)))),
        Along::kLevel);
    x_ticks(cr, area, x, ticks, "record", false);
    return;
  }
  if (time == RunTime::kSecondsFromStart) {
    x_ticks(cr, area, x,
            spaced_ticks(cr, x, 0, columns.high, ticks_along(area.width), Along::kLevel),
            "time from the first record (s)", false);
    return;
  }
  // Round times of day: the ticks of the seconds since midnight of the first record's day.
  const auto start = run.read_at.front();
  const double offset = seconds_of_day(start);
  const auto time_of = [&](double from_start) {
    return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(from_start));
  };
  const Ticks ticks = spaced_ticks(
      cr, Axis{offset + columns.low, offset + columns.high, area.left, area.right()}, offset,
      offset + columns.high, std::max(2, ticks_along(area.width) - 2), Along::kLevel,
      [&](double value, int) { return utc_text(time_of(value - offset), "%H:%M:%S"); });
  set_font(cr, kLabelSize);
  set_colour(cr, kInk);
  for (const double value : ticks.values) {
    const double from_start = value - offset;
    const auto t = time_of(from_start);
    cairo_move_to(cr, x.at(from_start), area.bottom());
    cairo_line_to(cr, x.at(from_start), area.bottom() + 3.5);
    cairo_set_line_width(cr, kThin * 1.5);
    cairo_stroke(cr);
    text_at(cr, x.at(from_start), area.bottom() + 6, utc_text(t, "%H:%M:%S"), Anchor::kCentre,
            Rise::kBelow);
  }
  // The axis's name alone, under the times of day.
  x_ticks(cr, area, x, Ticks{}, "time of day (UTC), " + utc_text(start, "%Y-%m-%d"), false);
}

// Where a record's time steps back, a dashed line across the panel at its left edge, black
// over white so that it shows over any colour of the maps.
void step_marks(cairo_t* cr, const Area& area, const Columns& columns,
                const std::vector<double>& marks) {
  if (marks.empty()) return;
  const Axis x{columns.low, columns.high, area.left, area.right()};
  cairo_save(cr);
  for (const double at : marks) {
    cairo_move_to(cr, x.at(at), area.top);
    cairo_line_to(cr, x.at(at), area.bottom());
  }
  cairo_set_line_width(cr, 1.4);
  set_colour(cr, {1, 1, 1});
  cairo_stroke_preserve(cr);
  const double dash[] = {2.5, 2.0};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_width(cr, 0.8);
  set_colour(cr, kInk);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The top of a row's colour bar: over the values of all its columns.
double row_top(const Columns& columns, const RowSpan& row, size_t bars) {
  std::vector<double> shown;
  for (int c = 0; c < columns.count; ++c) {
    for (size_t w = 0; w < row.count; ++w) {
      shown.push_back(columns.value[static_cast<size_t>(c) * bars + row.at + w]);
    }
  }
  return colour_top(shown.data(), shown.size());
}

// Whether every value of a row's map lies under one code of the recorder.
bool under_one_code(double top) { return top < acquire::recorder::kVoltsPerCode; }
std::string one_code_words() {
  return "under one code of the recorder (" +
         shortest(acquire::recorder::kVoltsPerCode * 1e3f) + " mV)";
}

// The name over a row's map: its row, and whether all of it lies under one code unless the
// subtitle says that (a long remark would wrap over many lines on a narrow map).
std::string row_title(const RowSpan& row, double top, bool said_above) {
  std::string name = row_words(*row.first);
  if (under_one_code(top) && !said_above) name += ": every value " + one_code_words();
  return name;
}

// The name's lines over a map as wide as `width`: on a narrow page a long name takes
// several, the last just above the map, and it keeps clear of the colour bar's unit over
// the bar.
std::vector<std::string> row_title_lines(cairo_t* cr, const std::string& name, double width) {
  set_font(cr, kNoteSize);
  return wrapped(cr, name, width + 6);
}
constexpr double kRowTitleLine = kNoteSize + 2.5;

// One row's heat map: its windows up the record, the columns along the axis, as one image.
void row_map(cairo_t* cr, const Area& area, const Columns& columns, const RowSpan& row,
             size_t bars, const TimeUnit& unit, const std::vector<double>& marks,
             bool said_above) {
  std::vector<double> grid;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double across = (columns.high - columns.low) / kImageColumns;
  for (int px = 0; px < kImageColumns; ++px) {
    const int c = column_at(columns, columns.low + (px + 0.5) * across);
    for (size_t w = 0; w < row.count; ++w) {
      grid.push_back(c < 0 ? nan : columns.value[static_cast<size_t>(c) * bars + row.at + w]);
    }
  }
  const double top = row_top(columns, row, bars);
  fill_grid(cr, area, kImageColumns, static_cast<int>(row.count), grid, top);
  step_marks(cr, area, columns, marks);
  set_font(cr, kLabelSize);
  set_colour(cr, kInk);
  if (row.count > 1) {
    const double end = N_max * unit.per_sample;
    const Axis y{0, end, area.bottom(), area.top};
    y_ticks(cr, area, y, spaced_ticks(cr, y, 0, end, 2, Along::kUpright), "", false);
  }
  const std::vector<std::string> lines =
      row_title_lines(cr, row_title(row, top, said_above), area.width);
  set_colour(cr, kInk);
  for (size_t n = 0; n < lines.size(); ++n) {
    const double up = static_cast<double>(lines.size() - 1 - n) * kRowTitleLine;
    text_at(cr, area.left, area.top - 4 - up, lines[n], Anchor::kLeft, Rise::kAbove);
  }
  draw_frame(cr, area);
  colour_bar(cr, area, top, "");
}

// Each row's mean amplitude over its windows, column by column.
void mean_panel(cairo_t* cr, const Area& area, const Columns& columns,
                const std::vector<RowSpan>& rows, size_t bars, double legend_x, double legend_y) {
  std::vector<std::vector<double>> means(rows.size());
  double largest = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < columns.count; ++c) {
      double sum = 0;
      for (size_t w = 0; w < rows[r].count; ++w) {
        sum += columns.value[static_cast<size_t>(c) * bars + rows[r].at + w];
      }
      means[r].push_back(sum / static_cast<double>(rows[r].count));
      if (std::isfinite(means[r].back())) largest = std::max(largest, means[r].back());
    }
  }
  const double top = largest > 0 ? largest * 1.08 : 1.0;
  const Ticks ticks =
      spaced_ticks(cr, Axis{0, top, area.bottom(), area.top}, 0, top, 5, Along::kUpright);
  const Axis x{columns.low, columns.high, area.left, area.right()};
  const Axis y{0, std::max(top, ticks.values.back()), area.bottom(), area.top};
  y_ticks(cr, area, y, ticks, "mean amplitude (V)", true);
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < columns.count; ++c) {
      const auto i = static_cast<size_t>(c);
      const double px = x.at((columns.left[i] + columns.right[i]) / 2), py = y.at(means[r][i]);
      // A gap in the run stays a gap.
      if (c > 0 && columns.left[i] <= columns.right[i - 1] * (1 + 1e-12) + 1e-9) {
        cairo_line_to(cr, px, py);
      } else {
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px, py);
      }
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    set_colour(cr, shade(row_colour(rows[r].first->row), rows[r].first->row == 6 ? 0.8 : 1.0));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  draw_frame(cr, area);
  // The legend, in the rows' order above.
  set_font(cr, kNoteSize);
  for (size_t r = 0; r < rows.size(); ++r) {
    const double ly = legend_y + kLegendEntry * static_cast<double>(r);
    cairo_move_to(cr, legend_x, ly);
    cairo_line_to(cr, legend_x + 14, ly);
    set_colour(cr, shade(row_colour(rows[r].first->row), rows[r].first->row == 6 ? 0.8 : 1.0));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    set_colour(cr, kInk);
    text_at(cr, legend_x + 18, ly, row_words(*rows[r].first), Anchor::kLeft);
  }
}

// The panels' heights: their own, or on a page that would pass a journal's, each lowered
// toward its least by the same part of what it may give.
struct PanelHeights {
  double strip = kStripHeight, map = kMapHeight, mean = kMeanHeight;
  double of(const RowSpan& row) const { return row.count > 1 ? map : strip; }
};
constexpr double kLeastStrip = 10, kLeastMap = 20, kLeastMean = 50;

// Nothing when even their least passes the tallest page; *least_height then says how tall
// the figure is at its least.
std::optional<PanelHeights> fitted_heights(const std::vector<RowSpan>& rows, double fixed,
                                           const RunFigureChoice& choice, double* least_height) {
  const PanelHeights own;
  double panels = choice.means ? own.mean : 0, least = choice.means ? kLeastMean : 0;
  for (const RowSpan& row : rows) {
    if (!choice.maps) break;
    panels += own.of(row);
    least += row.count > 1 ? kLeastMap : kLeastStrip;
  }
  *least_height = fixed + least;
  const double limit = page_width(choice.tallest_pt);
  const double room = limit - 0.01 - fixed;
  if (panels <= room) return own;
  if (*least_height > limit) return std::nullopt;
  const double keep = std::clamp((room - least) / (panels - least), 0.0, 1.0);
  return PanelHeights{kLeastStrip + (kStripHeight - kLeastStrip) * keep,
                      kLeastMap + (kMapHeight - kLeastMap) * keep,
                      kLeastMean + (kMeanHeight - kLeastMean) * keep};
}

std::string title(const RunAmplitudes& run) {
  const int64_t first = number_of(run, 0), last = number_of(run, run.read_at.size() - 1);
  const std::string of = " of " + run.source;
  return first == last ? "Record " + std::to_string(first) + of
                       : "Records " + std::to_string(first) + " to " + std::to_string(last) + of;
}

// What the columns are, what the maps show, and the run's facts.
std::string subtitle(const RunAmplitudes& run, const Columns& columns, Reduction reduction,
                     size_t stepped_back, const std::vector<std::string>& flat_rows) {
  const size_t n = run.read_at.size();
  std::string text = std::to_string(n) + (n == 1 ? " record" : " records");
  if (columns.per_column == 1) {
    text += ", one to a column";
  } else {
    text += ", " + std::to_string(columns.per_column) + " in a row to a column, " +
            (reduction == Reduction::kMean      ? "their mean"
             : reduction == Reduction::kLargest ? "the largest of them"
                                                : "the last of them");
  }
  if (stepped_back > 0) {
    text += "; " + std::to_string(stepped_back) +
            (stepped_back == 1 ? " record read at a time before the one before it"
                               : " records read at a time before the one before them") +
            " (a clock set back, or runs joined), each marked by a dashed line, and the records "
            "along the axis by number";
  }
  text += "; amplitude of each harmonic in each window of one period";
  // The maps whose every value lies under one code, as their names would say it.
  for (size_t r = 0; r < flat_rows.size(); ++r) text += (r == 0 ? "; " : ", ") + flat_rows[r];
  if (!flat_rows.empty()) text += ": every value " + one_code_words();
  if (run.sample_interval_s > 0) text += "; sample interval " + interval_text(run.sample_interval_s);
  text += "; the first read " + utc_text(run.read_at.front(), "%Y-%m-%d %H:%M:%S UTC");
  return text;
}

}  // namespace

bool write_run_figure(files::ByteSink& out, FigureFormat format, const RunAmplitudes& run,
                      const RunFigureChoice& choice, std::string* error) {
  const FontsHeld fonts;
  const size_t bars = run.layout.size();
  if (bars == 0 || run.read_at.empty() || run.volts.size() != run.read_at.size() * bars ||
      (!run.numbers.empty() && run.numbers.size() != run.read_at.size())) {
    *error = "cannot draw the run's figure: " + std::to_string(run.volts.size()) +
             " amplitudes for " + std::to_string(run.read_at.size()) + " records of " +
             std::to_string(bars) + " bars";
    return false;
  }
  if (!choice.maps && !choice.means) {
    *error = "cannot draw the run's figure: it holds its heat maps, its mean panel or both";
    return false;
  }
  RunTime time = choice.time;
  const std::vector<RowSpan> rows = rows_of(run.layout);
  const std::vector<size_t> stepped = steps_back(run);
  const std::vector<double> at = record_places(run, !stepped.empty(), &time);
  const Columns columns = gather(run, at, time, choice.reduction);
  std::vector<double> marks;  // on the record axis, between a record and the one before it
  for (const size_t r : stepped) marks.push_back((at[r - 1] + at[r]) / 2);
  const TimeUnit unit = time_unit(run.sample_interval_s, N_max);
  // A page narrower than the figure's own takes slimmer margins, maps as wide as it leaves
  // them and the mean panel's legend under the panel.
  const double natural = kPlotLeft + kPlotWidth + kColourBarRoom + kLegendRoom + kMargin;
  const double width = page_width(choice.width_pt > 0 ? choice.width_pt : natural);
  const bool narrow = width < natural;
  const double margin = narrow ? 12 : kMargin;
  const double plot_left = narrow ? 56 : kPlotLeft;
  const double plot_width = narrow ? width - plot_left - kColourBarRoom - margin
                                   : width - plot_left - kColourBarRoom - kLegendRoom - margin;
  std::vector<std::string> heading_lines, note_lines;
  double title_lines = 0;
  double mean_title_rise = 0;  // what the mean panel's title takes above one line
  std::vector<double> row_rise;  // what each row's name takes above the room between maps
  {
    Surface probe(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
    Context cr(cairo_create(probe.get()));
    set_font(cr.get(), kTitleSize, true);
    if (choice.heading) heading_lines = wrapped(cr.get(), title(run), width - 2 * margin);
    title_lines = static_cast<double>(heading_lines.size());
    set_font(cr.get(), kNoteSize);
    if (choice.heading) {
      std::vector<std::string> flat_rows;
      for (const RowSpan& row : rows) {
        if (choice.maps && under_one_code(row_top(columns, row, bars))) {
          flat_rows.push_back(row_words(*row.first));
        }
      }
      note_lines = wrapped(
          cr.get(), subtitle(run, columns, choice.reduction, stepped.size(), flat_rows),
          width - 2 * margin);
    }
    set_font(cr.get(), kPanelTitleSize);
    mean_title_rise = static_cast<double>(
                          wrapped(cr.get(), kMeanTitle, width - plot_left - margin).size() - 1) *
                      (kPanelTitleSize + 3);
    // Two lines of a row's name stand between the maps; more take room of their own, clear
    // of the map above.
    for (const RowSpan& row : rows) {
      const size_t lines =
          row_title_lines(cr.get(), row_title(row, row_top(columns, row, bars), choice.heading),
                          plot_width)
              .size();
      const double above = 4 + static_cast<double>(lines - 1) * kRowTitleLine + kNoteSize + 1;
      row_rise.push_back(std::max(0.0, above - kBetween));
    }
    set_font(cr.get(), kNoteSize);
    if (choice.heading && !run.note.empty()) {
      for (const std::string& line : wrapped(cr.get(), "note: " + run.note, width - 2 * margin)) {
        note_lines.push_back(line);
      }
    }
  }
  const double heading =
      title_lines * kTitleLine + static_cast<double>(note_lines.size()) * kNoteLine + 8;
  const double legend_below = narrow ? 12 + kLegendEntry * static_cast<double>(rows.size()) : 0;

  // Each panel left out takes no room: the next stands where it would have.
  const double fixed =
      margin + heading +
      (choice.maps ? kBetween * static_cast<double>(rows.size()) +
                         std::accumulate(row_rise.begin(), row_rise.end(), 0.0)
                   : 0) +
      (choice.means ? kBetween + 14 + mean_title_rise + legend_below : 0) + kBelowLast + margin;
  double least_height = 0;
  const std::optional<PanelHeights> fitted = fitted_heights(rows, fixed, choice, &least_height);
  if (!fitted) {
    *error = too_tall("the run's figure", choice.tallest_pt, width, least_height);
    return false;
  }
  const PanelHeights heights = *fitted;
  double height = fixed + (choice.means ? heights.mean : 0);
  for (const RowSpan& row : rows) height += choice.maps ? heights.of(row) : 0;

  const auto draw = [&](cairo_t* cr) {
    set_colour(cr, kInk);
    double line_y = margin;
    for (size_t n = 0; n < heading_lines.size(); ++n) {
      set_font(cr, kTitleSize, true);
      text_at(cr, margin, line_y, heading_lines[n], Anchor::kLeft, Rise::kBelow);
      line_y += kTitleLine;
    }
    set_font(cr, kNoteSize);
    for (const std::string& line : note_lines) {
      text_at(cr, margin, line_y + 2, line, Anchor::kLeft, Rise::kBelow);
      line_y += kNoteLine;
    }

    const double first = margin + heading;
    double y = first;
    if (choice.maps) {
      Area area{};
      for (size_t r = 0; r < rows.size(); ++r) {
        const RowSpan& row = rows[r];
        area = {plot_left, y + kBetween + row_rise[r], plot_width, heights.of(row)};
        row_map(cr, area, columns, row, bars, unit, marks, choice.heading);
        y = area.bottom();
      }
      set_font(cr, kLabelSize);
      set_colour(cr, kInk);
      const std::string window_unit = unit.name.substr(unit.name.find('('));
      text_upward(cr, plot_left - (narrow ? 40 : 52), (first + kBetween + y) / 2,
                  "window start in the record " + window_unit);
      time_ticks(cr, area, columns, run, time);
    }
    if (!choice.means) return;

    const Area mean{plot_left, y + kBetween + 14 + 14 + mean_title_rise, plot_width, heights.mean};
    panel_title(cr, mean, "", kMeanTitle, width - plot_left - margin);
    mean_panel(cr, mean, columns, rows, bars, narrow ? mean.left : mean.right() + 10,
               narrow ? mean.bottom() + kBelowLast + 6 : mean.top + 6);
    step_marks(cr, mean, columns, marks);
    time_ticks(cr, mean, columns, run, time);
  };
  return write_page(out, format, width, height, draw, error);
}

}  // namespace report
