#pragma once
// The picture as an SVG document: the lines and texts drawn since the last clear, as vectors.

#include <string>

#include "raster/display_list.h"

namespace files {
class ByteSink;
}

namespace raster {

// A 640 x 480 document on black: each line a one-pixel stroke through the pixel centres, each
// text a monospace run of 8-pixel cells with its top-left corner at the item's point, in
// drawing order so that later items lie on top. Bytes outside ' ' to '~' become spaces, as the
// picture leaves their cells empty.
std::string svg_document(const DisplayList& items);

// Writes svg_document(items) to `out`; the caller commits it. Empty on success, else the
// reason.
std::string write_svg(files::ByteSink& out, const DisplayList& items);

}  // namespace raster
