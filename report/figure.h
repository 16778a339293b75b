#pragma once
// The chart as a figure for a report, as SVG or PDF: the record and the view as they
// stand, on white, with a title naming the record's source and time, the rows labelled
// with their harmonics, a time axis in samples, a scale bar in volts and a legend of the
// row colours.

#include <optional>
#include <string>

#include "files/output_file.h"

namespace report {

enum class FigureFormat { kSvg, kPdf };

// The format a file name asks for by its ending, .svg or .pdf in any case; nothing for
// any other name.
std::optional<FigureFormat> figure_format_of(const std::string& path);

// Writes the figure into `out`, which is open and is left for the caller to commit. False,
// with *error saying why, when cairo or a write failed.
bool write_figure(files::OutputFile& out, FigureFormat format, std::string* error);

}  // namespace report
