#include "report/figure_style.h"

namespace report {

Rgb row_colour(int16_t row) {
  static constexpr Rgb kRows[] = {
      kInk,                // full record
      {0.0, 0.62, 0.0},    // 1 cycle per record
      {0.0, 0.62, 0.0},    // 2
      {0.0, 0.58, 0.62},   // 4
      {0.0, 0.58, 0.62},   // 8
      {0.85, 0.12, 0.12},  // 16
      {0.15, 0.2, 0.9},    // 32
  };
  return row >= 0 && row < static_cast<int16_t>(std::size(kRows)) ? kRows[row] : kInk;
}

void set_colour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void text_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor, Rise rise) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // The height of a digit: the same for every label, so labels in a row line up.
  cairo_text_extents_t digit;
  cairo_text_extents(cr, "0", &digit);
  const double height = -digit.y_bearing;
  if (anchor == Anchor::kCentre) x -= extents.x_advance / 2;
  if (anchor == Anchor::kRight) x -= extents.x_advance;
  y += rise == Rise::kBelow ? height : height / 2;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  cairo_new_path(cr);
}

}  // namespace report
