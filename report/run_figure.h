#pragma once
// A run's figure for a report, as SVG or PDF: for each row of the chart a heat map of its
// amplitudes, the run's records along the horizontal axis and the row's windows up the
// record, each with a colour bar in volts labelled at both ends; and a panel of each row's
// mean amplitude over the run. The rows stand as in a record's time-frequency map: the
// highest harmonic at the top, the full record at the bottom.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "chart/bars.h"
#include "files/output_file.h"
#include "report/page.h"

namespace report {

// What the figure is drawn from: the amplitudes of every record shown, in volts, record
// after record in acquisition order, each record's in the order of `layout` (as
// bar_amplitudes gives them for bar_layout()), when each record was read, and its number
// in the run (none: 1, 2, 3 ...).
struct RunAmplitudes {
  std::string source;                     // the run's file name, for the title
  std::span<const ChartBar> layout;       // the bars' rows and windows
  std::span<const double> volts;          // read_at.size() x layout.size()
  std::span<const std::chrono::system_clock::time_point> read_at;  // one for each record
  std::span<const int64_t> numbers = {};  // empty, or one for each record
  double sample_interval_s = 0;           // 0: not known; the windows then in samples
  std::string note = {};                  // the run's note, for the subtitle; may be empty
};

// The most records the figure draws one to a column; more are gathered, the same number of
// records in a row to each column, and the figure says how.
inline constexpr int kMostRunColumns = 560;

// Writes the figure into `out`, which is open and is left for the caller to commit. False,
// with *error saying why, when the input does not fit together, its panels at their lowest
// pass the tallest page asked for, or cairo or a write failed.
bool write_run_figure(files::ByteSink& out, FigureFormat format, const RunAmplitudes& run,
                      const RunFigureChoice& choice, std::string* error);

}  // namespace report
