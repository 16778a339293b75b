#pragma once
// A run's figure for a report, as SVG or PDF: for each row of the chart a heat map of its
// amplitudes, the run's records along time and the row's windows up the record, each with
// a colour bar in volts; and a panel of each row's mean amplitude over the run.

#include <chrono>
#include <span>
#include <string>

#include "chart/bars.h"
#include "files/output_file.h"
#include "report/page.h"

namespace report {

// What the figure is drawn from: the amplitudes of every record of the run, in volts,
// record after record in acquisition order, each record's in the order of `layout` (as
// bar_amplitudes gives them for bar_layout()), and when each record was read.
struct RunAmplitudes {
  std::string title;                      // the figure's title, naming the run
  std::span<const ChartBar> layout;       // the bars' rows and windows
  std::span<const double> volts;          // read_at.size() x layout.size()
  std::span<const std::chrono::system_clock::time_point> read_at;  // one for each record
};

// What runs along the time axis: seconds from the first record, the time of day in UTC,
// or the records' numbers (also what a run whose records share one time falls back to).
enum class RunTime { kSecondsFromStart, kUtc, kRecordNumber };

// Writes the figure into `out`, which is open and is left for the caller to commit. Runs
// of more records than the figure has columns (some 560) are drawn with each column the
// mean of the records whose time falls in it; a column no record falls in stays white.
// False, with *error saying why, when the input does not fit together, or cairo or a
// write failed.
bool write_run_figure(files::OutputFile& out, FigureFormat format, const RunAmplitudes& run,
                      RunTime time, std::string* error);

}  // namespace report
