#pragma once
// A figure's page, written as SVG or PDF into an output file through cairo.

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

#include "files/output_file.h"

namespace report {

enum class FigureFormat { kSvg, kPdf };

// The format a file name asks for by its ending, .svg or .pdf in any case; nothing for
// any other name.
std::optional<FigureFormat> figure_format_of(const std::string& path);

// Where a drawing puts ink, found by drawing it once on an unbounded recording.
struct Ink {
  double left, top, width, height;
};
Ink ink_of(const std::function<void(cairo_t*)>& draw);

// A page of the given size in points, on white, drawn by `draw` and written into `out`,
// which is open and is left for the caller to commit. False, with *error saying why, when
// cairo or a write failed. The fonts cairo and fontconfig loaded are let go afterwards.
bool write_page(files::ByteSink& out, FigureFormat format, double width, double height,
                const std::function<void(cairo_t*)>& draw, std::string* error);

}  // namespace report
