#pragma once
// What a figure is asked to be, as the command line takes it: its format, its parts and how
// tall it may be, and how a run's figure lays out its records. Free of the drawing, so that
// a program that draws no figure (the window) links none of it.

#include <optional>
#include <string>

namespace report {

enum class FigureFormat { kSvg, kPdf };

// The tallest figure a journal's page holds, 240 mm, in points as write_page cuts a page's
// size, to whole 3 points: every figure keeps within it.
inline constexpr double kTallestPage = 678;

// What a figure holds: a record's figure its panels a, b and c, each figure its title and
// subtitle (a caption often carries them instead); and how tall its page may be.
struct FigureParts {
  bool waveform = true, map = true, chart = true;
  bool heading = true;
  double tallest_pt = kTallestPage;  // as asked: a layout keeps within page_width(tallest_pt)
};

// The format a file name asks for by its ending, .svg or .pdf in any case; nothing for
// any other name.
std::optional<FigureFormat> figure_format_of(const std::string& path);

// What runs along the horizontal axis: seconds from the first record, the time of day in
// UTC, or the records' numbers (also what a run whose records share one time falls back to).
enum class RunTime { kSecondsFromStart, kUtc, kRecordNumber };

// How the records of one column make its value when they do not fit one to a column: their
// mean, their largest, or the last of them.
enum class Reduction { kMean, kLargest, kLast };

struct RunFigureChoice {
  RunTime time = RunTime::kSecondsFromStart;
  Reduction reduction = Reduction::kMean;
  double width_pt = 0;  // the page's width; 0: the figure's own
  bool heading = true;  // the title and subtitle over the panels
  // Its panels: the rows' heat maps, the rows' mean amplitudes; at least one of them.
  bool maps = true, means = true;
  double tallest_pt = kTallestPage;  // the page's height at most
};

}  // namespace report
