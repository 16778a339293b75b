#pragma once
// A figure's page, written as SVG or PDF into an output file through cairo.

#include <cairo.h>

#include <functional>
#include <optional>
#include <shared_mutex>
#include <string>

#include "files/output_file.h"
#include "report/figure_choice.h"

namespace report {

// Why a figure is not drawn: "cannot draw the run's figure within 100 mm: at 85 mm wide it
// needs 120 mm at the least (...)", its sizes in points, given as whole millimetres up.
std::string too_tall(const std::string& figure, double tallest, double width, double least);

// The width write_page gives a page asked to be `asked` points wide: whole 3 points, rounded
// down so that it fits the column it was asked for. A figure is laid out to it, and to the
// same of the tallest page asked for.
double page_width(double asked);

// Where a drawing puts ink, found by drawing it once on an unbounded recording.
struct Ink {
  double left, top, width, height;
};
Ink ink_of(const std::function<void(cairo_t*)>& draw);

// Held while a figure is measured and drawn. cairo and fontconfig keep the fonts they load
// for the life of the process; a figure is made once in a run, so they are let go after it,
// once no cairo object is left, and the next figure loads them again. Figures drawn on
// several threads at once (a server's) each hold this, and the last to finish lets the
// fonts go: letting them go under another figure would pull them from beneath it.
class FontsHeld {
 public:
  FontsHeld();
  ~FontsHeld();
  FontsHeld(const FontsHeld&) = delete;
  FontsHeld& operator=(const FontsHeld&) = delete;

 private:
  std::shared_lock<std::shared_mutex> held_;
};

// A page of the given size in points, on white, drawn by `draw` and written into `out`,
// which is open and is left for the caller to commit. False, with *error saying why, when
// cairo or a write failed. The fonts cairo and fontconfig loaded are let go afterwards.
bool write_page(files::ByteSink& out, FigureFormat format, double width, double height,
                const std::function<void(cairo_t*)>& draw, std::string* error);

}  // namespace report
