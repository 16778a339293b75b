#pragma once
// A record's figure for a report, as SVG or PDF: the record and the view as they stand,
// on white, with a title naming the record's source and time, and three panels: the
// waveform in volts against time, the 64 amplitudes as a time-frequency map with a colour
// bar in volts, and the 3-D chart of the window with a legend of its rows.

#include <string>

#include "files/output_file.h"
#include "report/page.h"
#include "state/state.h"

namespace report {

// Writes the figure into `out`, which is open and is left for the caller to commit, on a
// page `width_pt` points wide (0: the figure's own width, the 3-D panel at the window's
// size); a narrower page gets the panels narrowed and the 3-D panel scaled to it, its text
// at the same sizes. Its panels are lowered to keep it within parts.tallest_pt. False, with
// *error saying why, when even at their lowest they pass it, or cairo or a write failed.
bool write_figure(const State& s, files::ByteSink& out, FigureFormat format, double width_pt,
                  std::string* error, const FigureParts& parts = {});

}  // namespace report
