#pragma once
// A page's texts as SVG text elements, so that an SVG figure's words can be edited,
// searched and read back, as they cannot be from cairo's glyph outlines.

#include <string>
#include <vector>

#include "report/figure_style.h"

namespace report {

// One <text> element a line, in the fonts the page was measured in.
std::string svg_text_elements(const std::vector<PageText>& texts);

// The SVG with the elements put in before its closing tag (none when it has no such tag),
// and its images drawn as sharp cells.
std::string with_texts(const std::string& svg, const std::string& elements);

}  // namespace report
