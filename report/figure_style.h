#pragma once
// How the report's figure looks on white paper: each part keeps the hue it has in the
// window, in a shade that shows on white, and lines are thin.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace report {

struct Rgb {
  double r, g, b;
};

inline constexpr Rgb kInk{0.0, 0.0, 0.0};
inline constexpr Rgb kFrame{0.72, 0.72, 0.72};  // the scene box
inline constexpr Rgb kEdge{0.55, 0.55, 0.55};   // floor outlines and uprights of the bars
inline constexpr Rgb kTimeAxis{0.25, 0.35, 0.75};
inline constexpr Rgb kTrace{0.80, 0.55, 0.0};  // the waveform, yellow in the window

// The colour of a row's bar tops: row 0, the full-record bar (white in the window), in
// black; rows 1 and 2 green, 3 and 4 cyan, 5 red, 6 blue, as the window shows them.
Rgb row_colour(int16_t row);

inline constexpr double kThin = 0.4;    // floor outlines, uprights, the box
inline constexpr double kMedium = 0.7;  // bar tops, the trace
inline constexpr double kLabelSize = 8.0;
inline constexpr double kTitleSize = 13.0;
inline constexpr double kNoteSize = 8.5;

void set_colour(cairo_t* cr, Rgb colour);
void set_font(cairo_t* cr, double size, bool bold = false);

// Where a text stands against its point: its left end, centre or right end there, and
// its middle (or, for kBelow, its top) at the point's height.
enum class Anchor { kLeft, kCentre, kRight };
enum class Rise { kMiddle, kBelow };
void text_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor,
             Rise rise = Rise::kMiddle);

struct CairoDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Context = std::unique_ptr<cairo_t, CairoDeleter>;
using Surface = std::unique_ptr<cairo_surface_t, CairoDeleter>;

}  // namespace report
