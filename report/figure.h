#pragma once
// A record's figure for a report, as SVG or PDF: the record and the view as they stand,
// on white, with a title naming the record's source and time, and three panels: the
// waveform in volts against time, the 64 amplitudes as a time-frequency map with a colour
// bar in volts, and the 3-D chart of the window with a legend of its rows.

#include <string>

#include "files/output_file.h"
#include "report/page.h"

namespace report {

// Writes the figure into `out`, which is open and is left for the caller to commit. False,
// with *error saying why, when cairo or a write failed.
bool write_figure(files::OutputFile& out, FigureFormat format, std::string* error);

}  // namespace report
