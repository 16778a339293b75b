/*
 * Draws a whole run as one page. write_run_figure checks that the input sizes agree, splits the
 * layout into rows, gives each record a place on the time axis and averages the records into
 * columns; write_page then gets a callback that draws a heat map for each row and a panel of mean
 * lines. The maps, the lines and both time axes read the same Columns, so they line up.
 * record_places has to run before gather and before drawing, since it may change the kind of time
 * axis.
 */
#include "report/run_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "state/state.h"
#include "report/figure_style.h"
#include "report/plot_axes.h"
#include "report/time_map.h"

namespace report {

namespace {

constexpr double kMargin = 24;
constexpr double kPlotLeft = 86;
constexpr double kPlotWidth = 560;
constexpr int kMostColumns = 560;  // about one a point
constexpr double kTitleBlock = 44;
constexpr double kStripHeight = 22;  // a row of one window
constexpr double kMapHeight = 62;    // a row of several
constexpr double kBetween = 26;      // between panels, with the next panel's title
constexpr double kMeanHeight = 150;
constexpr double kBelowLast = 40;    // the numbers and name of the time axis

// A row of the layout: where its bars start among a record's amplitudes, and how many.
struct RowSpan {
  // Points into the caller's layout, so the bars must outlive the row, and first[w] is the row's
  // window w.
  const ChartBar* first;
  size_t at, count;
};

// A new span starts wherever the row number changes, so the bars of a row must stand next to each
// other. Row numbers 0, 1, 2, 2 give spans with (at, count) of (0, 1), (1, 1) and (2, 2).
std::vector<RowSpan> rows_of(std::span<const ChartBar> layout) {
  std::vector<RowSpan> rows;
  for (size_t b = 0; b < layout.size(); ++b) {
    if (rows.empty() || layout[b].row != rows.back().first->row) {
      rows.push_back({&layout[b], b, 0});
    }
    ++rows.back().count;
  }
  return rows;
}

// The records gathered into columns along the time axis: each column's mean amplitude of
// every bar, and of how many records.
struct Columns {
  int count = 0;
  double low = 0, high = 1;  // the axis's values at its two ends
  // Column after column: bar b of column c is at c * bars + b.
  std::vector<double> mean;  // count x bars
  // A 0 marks a column without records. Its means stay 0, so drawing code must test this count to
  // tell a gap from 0 V.
  std::vector<int> records;  // count
  double column_width() const { return (high - low) / count; }
};

double seconds_between(std::chrono::system_clock::time_point from,
                       std::chrono::system_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The axis value of each record: its number, or its seconds from the first record; a run
// whose records share one time is drawn by number.
std::vector<double> record_places(const RunAmplitudes& run, RunTime* time) {
  const size_t n = run.read_at.size();
  std::vector<double> at(n);
  // Seconds need a last record later than the first, or the axis would have no length. The change
  // goes back through the pointer, so that the ticks are labelled by number too. A single record
  // keeps the kind asked for, at place 0.
  if (*time != RunTime::kRecordNumber && n > 1 &&
      seconds_between(run.read_at.front(), run.read_at.back()) <= 0) {
    *time = RunTime::kRecordNumber;
  }
  for (size_t r = 0; r < n; ++r) {
    at[r] = *time == RunTime::kRecordNumber ? static_cast<double>(r)
                                            : seconds_between(run.read_at.front(), run.read_at[r]);
  }
  return at;
}

// Sums the records that fall in each column, then divides by their number. With 1120 records
// placed by number, span is 1119, step 1 and high 1120; the 560 columns are 2 wide, and record
// 1119 falls at 559.5, so in column 559.
Columns gather(const RunAmplitudes& run, const std::vector<double>& at) {
  Columns columns;
  const size_t n = at.size();
  const size_t bars = run.layout.size();
  // The largest place, not the last one, since read times need not rise steadily.
  const double span = n == 0 ? 0 : *std::max_element(at.begin(), at.end());
  // Each record stands for the time until the next, on average.
  const double step = n > 1 && span > 0 ? span / static_cast<double>(n - 1) : 1.0;
  columns.low = 0;
  // One step beyond the last record gives that record some width too, and keeps high above 0 for
  // the divisions by it.
  columns.high = std::max(span + step, step);
  // No more columns than records, and at least one.
  columns.count = static_cast<int>(std::min<size_t>(std::max<size_t>(n, 1), kMostColumns));
  columns.mean.assign(static_cast<size_t>(columns.count) * bars, 0.0);
  columns.records.assign(static_cast<size_t>(columns.count), 0);
  for (size_t r = 0; r < n; ++r) {
    // The clamp catches a record timed before the first, whose place is negative, and any rounding
    // at the upper end; without it the index could leave the arrays.
    const int c = std::clamp(static_cast<int>(at[r] / columns.high * columns.count), 0,
                             columns.count - 1);
    ++columns.records[static_cast<size_t>(c)];
    for (size_t b = 0; b < bars; ++b) columns.mean[c * bars + b] += run.volts[r * bars + b];
  }
  for (int c = 0; c < columns.count; ++c) {
    const int records = columns.records[static_cast<size_t>(c)];
    if (records == 0) continue;
    for (size_t b = 0; b < bars; ++b) columns.mean[c * bars + b] /= records;
  }
  return columns;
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

// The time axis under a panel: numbers of records, seconds, or times of day in UTC.
void time_ticks(cairo_t* cr, const Area& area, const Columns& columns, const RunAmplitudes& run,
                RunTime time) {
  const Axis x{columns.low, columns.high, area.left, area.right()};
  if (time == RunTime::kRecordNumber) {
    x_ticks(cr, area, x, round_ticks(0, columns.high, 8), "record", false);
    return;
  }
  if (time == RunTime::kSecondsFromStart) {
    x_ticks(cr, area, x, round_ticks(0, columns.high, 8),
            "time from the first record (s), which was read " +
                utc_text(run.read_at.front(), "%Y-%m-%d %H:%M:%S UTC"),
            false);
    return;
  }
  // Round times of day: the ticks of the seconds since midnight of the first record's day.
  const auto start = run.read_at.front();
  const auto midnight = std::chrono::floor<std::chrono::days>(start);
  // Ticks are chosen in seconds since midnight and drawn in seconds from the first record. For a
  // first record at 10:00:30 the offset is 36030, so a tick at 36060 is drawn 30 s along the axis
  // and reads 10:01:00.
  const double offset = seconds_between(midnight, start);
  const Ticks ticks = round_ticks(offset, offset + columns.high, 6);
  set_font(cr, kLabelSize);
  set_colour(cr, kInk);
  for (const double value : ticks.values) {
    const double from_start = value - offset;
    // The label is made from the instant itself, not from the seconds since midnight, so a run
    // that passes midnight goes on with 00:00:00 rather than 24:00:00.
    const auto t = start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               std::chrono::duration<double>(from_start));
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

// One row's heat map: its windows up the record, the columns along time.
void row_map(cairo_t* cr, const Area& area, const Columns& columns, const RowSpan& row,
             size_t bars) {
  std::vector<Cell> cells;
  std::vector<double> volts;
  const Axis x{columns.low, columns.high, area.left, area.right()};
  const Axis y{0, N_max, area.bottom(), area.top};
  for (int c = 0; c < columns.count; ++c) {
    // Left without cells, so the background shows and a gap cannot be taken for a low amplitude.
    if (columns.records[static_cast<size_t>(c)] == 0) continue;
    const double left = x.at(c * columns.column_width());
    const double right = x.at((c + 1) * columns.column_width());
    for (size_t w = 0; w < row.count; ++w) {
      const ChartBar& bar = row.first[w];
      // row.at moves from the row's own window number to the bar's place in the whole layout,
      // which is how the means are stored.
      const double v = columns.mean[c * bars + row.at + w];
      // The y axis runs upwards from sample 0, so the window's end N2 is the top edge of the cell
      // and its start N1 the bottom edge.
      cells.push_back({left, y.at(bar.N2), right, y.at(bar.N1), v});
      volts.push_back(v);
    }
  }
  // Each row gets its own top from its drawn cells, so one colour can stand for different volts in
  // two rows; the colour bar beside each map gives its scale.
  const double top = colour_top(volts.data(), volts.size());
  fill_cells(cr, cells, top);
  set_font(cr, kLabelSize);
  set_colour(cr, kInk);
  // A row of one window has no window starts to tell apart, and its strip is only 22 high.
  if (row.count > 1) {
    y_ticks(cr, area, y, Ticks{{0, N_max / 2, N_max}, 0}, "", false);
  }
  std::string name = row.first->row == 0 ? "full record, twice the mean"
                     : row.first->k == 1 ? "1 cycle per record"
                                         : std::to_string(row.first->k) + " cycles per record";
  set_font(cr, kNoteSize);
  set_colour(cr, kInk);
  text_at(cr, area.left, area.top - 4, name, Anchor::kLeft, Rise::kAbove);
  draw_frame(cr, area);
  colour_bar(cr, area, top, "V");
}

// Each row's mean amplitude over its windows, column by column.
void mean_panel(cairo_t* cr, const Area& area, const Columns& columns,
                const std::vector<RowSpan>& rows, size_t bars) {
  std::vector<std::vector<double>> means(rows.size());
  double largest = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < columns.count; ++c) {
      double sum = 0;
      for (size_t w = 0; w < rows[r].count; ++w) sum += columns.mean[c * bars + rows[r].at + w];
      // Empty columns get a value too, so that means[r] can be indexed by column; they are skipped
      // for the scale here and for the lines below.
      means[r].push_back(sum / static_cast<double>(rows[r].count));
      // A NaN or infinite mean must not set the scale, or every line in the panel would lose its
      // place.
      if (columns.records[static_cast<size_t>(c)] > 0 && std::isfinite(means[r].back())) {
        largest = std::max(largest, means[r].back());
      }
    }
  }
  // Leaves 8% above the highest line. A run with nothing above 0 gets a top of 1, so the axis
  // still has a length.
  const double top = largest > 0 ? largest * 1.08 : 1.0;
  const Ticks ticks = round_ticks(0, top, 5);
  const Axis x{columns.low, columns.high, area.left, area.right()};
  // The axis reaches whichever is higher, top or the last tick, so no tick lies outside the panel.
  const Axis y{0, std::max(top, ticks.values.back()), area.bottom(), area.top};
  y_ticks(cr, area, y, ticks, "mean amplitude (V)", true);
  // The clip holds the lines inside the panel. It must be undone before the frame and the legend,
  // which lies to the right of the clipped area.
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  for (size_t r = 0; r < rows.size(); ++r) {
    bool drawing = false;
    for (int c = 0; c < columns.count; ++c) {
      if (columns.records[static_cast<size_t>(c)] == 0) {
        drawing = false;  // a gap in the run stays a gap
        continue;
      }
      // Each mean is plotted at the middle of its column, half a column in from the left edge of
      // its heat map cell.
      const double px = x.at((c + 0.5) * columns.column_width()), py = y.at(means[r][c]);
      if (drawing) {
        cairo_line_to(cr, px, py);
      } else {
        cairo_move_to(cr, px, py);
        // A line of no length, which the round caps below turn into a dot. Without it a single
        // column between two gaps would not show at all.
        cairo_line_to(cr, px, py);
      }
      drawing = true;
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The legend below repeats this colour rule, with row 6 at 0.8; change both together, or the
    // legend no longer matches the lines.
    set_colour(cr, shade(row_colour(rows[r].first->row), rows[r].first->row == 6 ? 0.8 : 1.0));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  draw_frame(cr, area);
  // The legend beside the panel.
  set_font(cr, kNoteSize);
  for (size_t r = 0; r < rows.size(); ++r) {
    const double ly = area.top + 6 + 13.0 * static_cast<double>(r);
    cairo_move_to(cr, area.right() + 10, ly);
    cairo_line_to(cr, area.right() + 24, ly);
    set_colour(cr, shade(row_colour(rows[r].first->row), rows[r].first->row == 6 ? 0.8 : 1.0));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    set_colour(cr, kInk);
    text_at(cr, area.right() + 28, ly, row_name(*rows[r].first), Anchor::kLeft);
  }
}

// Used both for the page height and for placing the maps, so the two agree.
double row_height(const RowSpan& row) {
  return row.count > 1 ? kMapHeight : kStripHeight;
}

}  // namespace

// `time` is a copy, so the fallback to record numbers does not reach the caller.
bool write_run_figure(files::OutputFile& out, FigureFormat format, const RunAmplitudes& run,
                      RunTime time, std::string* error) {
  const size_t bars = run.layout.size();
  // The later steps index volts by record and bar without checks and take the first elements of
  // read_at and rows, so sizes that disagree and empty input must stop here.
  if (bars == 0 || run.read_at.empty() || run.volts.size() != run.read_at.size() * bars) {
    *error = "cannot draw the run's figure: " + std::to_string(run.volts.size()) +
             " amplitudes for " + std::to_string(run.read_at.size()) + " records of " +
             std::to_string(bars) + " bars";
    return false;
  }
  const std::vector<RowSpan> rows = rows_of(run.layout);
  const std::vector<double> at = record_places(run, &time);
  const Columns columns = gather(run, at);

  // Adds up the same steps that draw takes down the page. A one-window row and a row of several
  // windows end at 24 + 44 + (26 + 22) + (26 + 62) = 204, where draw's y stands after its loop.
  double height = kMargin + kTitleBlock;
  for (const RowSpan& row : rows) height += kBetween + row_height(row);
  height += kBetween + 14 + kMeanHeight + kBelowLast + kMargin;
  const double width = kPlotLeft + kPlotWidth + kColourBarRoom + 40 + kMargin;

  // Captures the locals by reference, so it may be called only while this function runs.
  const auto draw = [&](cairo_t* cr) {
    set_colour(cr, kInk);
    set_font(cr, kTitleSize, true);
    text_at(cr, kMargin, kMargin, run.title, Anchor::kLeft, Rise::kBelow);
    set_font(cr, kNoteSize);
    std::string note = std::to_string(run.read_at.size()) + " records";
    // True only for runs of more than 560 records, as smaller runs have as many columns as
    // records.
    if (columns.count < static_cast<int>(run.read_at.size())) {
      note += ", each column the mean of the records that fall in it";
    }
    note += "; amplitudes of each harmonic in each window of one period, in volts";
    text_at(cr, kMargin, kMargin + kTitleSize + 8, note, Anchor::kLeft, Rise::kBelow);

    double y = kMargin + kTitleBlock;
    // Declared outside the loop because the time axis goes under the last map, whose area is still
    // needed then.
    Area area{};
    for (size_t r = 0; r < rows.size(); ++r) {
      area = {kPlotLeft, y + kBetween, kPlotWidth, row_height(rows[r])};
      row_map(cr, area, columns, rows[r], bars);
      y = area.bottom();
    }
    // Only its top is used, to centre the upright axis name between the top of the first map and
    // the bottom of the last.
    const Area first{kPlotLeft, kMargin + kTitleBlock + kBetween, kPlotWidth, 1};
    set_font(cr, kLabelSize);
    set_colour(cr, kInk);
    text_upward(cr, kPlotLeft - 52, (first.top + y) / 2, "window start in the record (samples)");
    time_ticks(cr, area, columns, run, time);

    // The wider gap has to hold the maps' time axis as well as this panel's title.
    const Area mean{kPlotLeft, y + kBetween + 14 + 14, kPlotWidth, kMeanHeight};
    panel_title(cr, mean, "", "Each row's mean amplitude over its windows");
    mean_panel(cr, mean, columns, rows, bars);
    time_ticks(cr, mean, columns, run, time);
  };
  return write_page(out, format, width, height, draw, error);
}

}  // namespace report
