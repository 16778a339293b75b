#pragma once
// How the report's figures look on white paper: thin dark lines, one colour for each row
// of the chart, and one colour scale for amplitudes, each chosen so that readers with any
// common colour-vision deficiency tell them apart and greyscale print keeps them apart.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace report {

struct Rgb {
  double r, g, b;
};

inline constexpr Rgb kInk{0.0, 0.0, 0.0};
inline constexpr Rgb kMuted{0.35, 0.35, 0.35};  // tick labels' companions, notes
inline constexpr Rgb kFrame{0.62, 0.62, 0.62};  // the scene box
inline constexpr Rgb kGrid{0.86, 0.86, 0.86};   // grid lines behind the data
inline constexpr Rgb kTrace{0.0, 0.0, 0.0};     // the waveform

// The colour of a chart row: row 0 (the full record) near black, then rows 1 to 6 in hues
// of rising lightness, so that each row keeps its own grey in print.
Rgb row_colour(int16_t row);

// A colour of the amplitude scale, t from 0 (none) to 1 (the largest): dark blue through
// green to yellow, its lightness rising all the way.
Rgb amplitude_colour(double t);

// The colour mixed toward black: 1 leaves it, 0 is black.
Rgb shade(Rgb colour, double light);

inline constexpr double kThin = 0.4;    // grid, box, ticks
inline constexpr double kMedium = 0.7;  // axes' frames, the trace
// Text of 7 to 9 points on the page, at any size of the figure, as a journal asks of a
// figure printed at the width of a column.
inline constexpr double kLabelSize = 7.0;
inline constexpr double kTitleSize = 9.0;
inline constexpr double kNoteSize = 7.5;
inline constexpr double kPanelTitleSize = 8.5;

void set_colour(cairo_t* cr, Rgb colour);
// The size is in points of the page, whatever scale the drawing is under.
void set_font(cairo_t* cr, double size, bool bold = false);
// A line width in points of the page, whatever scale the drawing is under.
void set_page_line_width(cairo_t* cr, double width);
// The text broken at its spaces into lines no wider than `width` in the font set (a word
// wider than that stands on a line of its own).
std::vector<std::string> wrapped(cairo_t* cr, const std::string& text, double width);

// Where a text stands against its point: its left end, centre or right end there, and
// its middle (or, for kBelow, its top; for kAbove, its baseline) at the point's height.
enum class Anchor { kLeft, kCentre, kRight };
enum class Rise { kMiddle, kBelow, kAbove };
void text_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor,
             Rise rise = Rise::kMiddle);
// The same, read upward: turned a quarter to the left about its point.
void text_upward(cairo_t* cr, double x, double y, const std::string& text);
// The same on a white halo, for a label that may stand over lines.
void label_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor,
              Rise rise = Rise::kMiddle);
double text_width(cairo_t* cr, const std::string& text);

// A text of a page as SVG writes it: where its anchor stands on its baseline and its turn,
// in the page's points, its size, weight, anchor and colour, and whether it stands on a
// white halo.
struct PageText {
  double x, y, degrees, size;
  bool bold, halo;
  Anchor anchor;
  Rgb colour;
  std::string text;
};
// While a page is drawn as SVG, the texts drawn onto it are gathered here, to be written as
// text rather than as glyph outlines; null (the default) draws them through cairo.
void gather_texts(std::vector<PageText>* texts);

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Context = std::unique_ptr<cairo_t, CairoDeleter>;
using Surface = std::unique_ptr<cairo_surface_t, CairoDeleter>;

}  // namespace report
