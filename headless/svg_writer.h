#pragma once
// The picture as an SVG document: the lines and texts drawn since the last clear, as vectors.

#include <string>

#include "headless/display_list.h"

namespace headless {

// A 640 x 480 document on black: each line a one-pixel stroke through the pixel centres, each
// text a monospace run of 8-pixel cells with its top-left corner at the item's point, in
// drawing order so that later items lie on top. Bytes outside ' ' to '~' become spaces, as the
// picture leaves their cells empty.
std::string svg_document(const DisplayList& items);

// Writes svg_document(items) to path. On failure returns false, puts the reason in *error when
// error is given, and leaves no partial file behind.
bool write_svg(const std::string& path, const DisplayList& items, std::string* error);

}  // namespace headless
