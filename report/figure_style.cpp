#include "report/figure_style.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "files/utf8_text.h"

namespace report {

Rgb row_colour(int16_t row) {
  // Lightness (CIE L*) 15, 26, 36, 48, 63, 72, 87: a step of 9 or more between rows.
  static constexpr Rgb kRows[] = {
      {0.15, 0.15, 0.15},  // full record
      {0.13, 0.20, 0.55},  // 1 cycle per record: dark blue
      {0.55, 0.15, 0.55},  // 2: purple
      {0.80, 0.28, 0.12},  // 4: vermilion
      {0.05, 0.68, 0.60},  // 8: bluish green
      {0.40, 0.72, 0.92},  // 16: sky blue
      {0.94, 0.86, 0.30},  // 32: yellow
  };
  return row >= 0 && row < static_cast<int16_t>(std::size(kRows)) ? kRows[row] : kInk;
}

Rgb amplitude_colour(double t) {
  // Eleven stops of a perceptually even scale from dark blue to yellow.
  static constexpr Rgb kStops[] = {
      {0.267, 0.005, 0.329}, {0.283, 0.141, 0.458}, {0.254, 0.265, 0.530},
      {0.207, 0.372, 0.553}, {0.164, 0.471, 0.558}, {0.128, 0.567, 0.551},
      {0.135, 0.659, 0.518}, {0.267, 0.749, 0.441}, {0.478, 0.821, 0.318},
      {0.741, 0.873, 0.150}, {0.993, 0.906, 0.144},
  };
  constexpr int kLast = static_cast<int>(std::size(kStops)) - 1;
  const double at = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * kLast;
  const int low = std::min(static_cast<int>(at), kLast - 1);
  const double f = at - low;
  const Rgb& a = kStops[low];
  const Rgb& b = kStops[low + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

Rgb shade(Rgb colour, double light) {
  return {colour.r * light, colour.g * light, colour.b * light};
}

void set_colour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

namespace {

// How much the drawing is enlarged on the page.
double page_scale(cairo_t* cr) {
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  const double scale = std::hypot(user.xx, user.yx);
  return scale > 0 ? scale : 1.0;
}

}  // namespace

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size / page_scale(cr));
}

void set_page_line_width(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width / page_scale(cr));
}

std::vector<std::string> wrapped(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const std::string word = text.substr(at, space == std::string::npos ? std::string::npos
                                                                       : space - at);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && text_width(cr, longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

double text_width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, files::drawn_text(text).c_str(), &extents);
  return extents.x_advance;
}

namespace {

// Of the figure being drawn on this thread: figures drawn on several threads at once (a
// server's) gather their own.
thread_local std::vector<PageText>* gathered = nullptr;

// Whether a text drawn onto cr goes to the SVG's texts: only on the page itself, never on
// a recording that measures its ink.
bool gathering(cairo_t* cr) {
  return gathered != nullptr &&
         cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_SVG;
}

// x is where the text's anchor stands: SVG keeps the anchor, so that an edited label stays
// centred or right-aligned where it was.
void gather(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor, bool halo) {
  if (text.empty()) return;
  cairo_matrix_t font;
  cairo_get_font_matrix(cr, &font);
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  double dx = x, dy = y;
  cairo_user_to_device(cr, &dx, &dy);
  const double scale = std::hypot(user.xx, user.yx);
  double r = 0, g = 0, b = 0, a = 1;
  cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
  const bool bold =
      cairo_toy_font_face_get_weight(cairo_get_font_face(cr)) == CAIRO_FONT_WEIGHT_BOLD;
  gathered->push_back({dx, dy, std::atan2(user.yx, user.xx) * 180 / M_PI,
                       std::hypot(font.xx, font.yx) * scale, bold, halo, anchor, {r, g, b},
                       files::drawn_text(text)});
}

// Where the text's baseline starts for it to stand at (x, y) as asked.
void place(cairo_t* cr, double* x, double* y, const std::string& text, Anchor anchor, Rise rise) {
  // The height of a digit: the same for every label, so labels in a row line up.
  cairo_text_extents_t digit;
  cairo_text_extents(cr, "0", &digit);
  const double height = -digit.y_bearing;
  const double width = text_width(cr, text);
  if (anchor == Anchor::kCentre) *x -= width / 2;
  if (anchor == Anchor::kRight) *x -= width;
  if (rise == Rise::kBelow) *y += height;
  if (rise == Rise::kMiddle) *y += height / 2;
}

}  // namespace

void gather_texts(std::vector<PageText>* texts) {
  gathered = texts;
}

void text_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor, Rise rise) {
  const double anchor_x = x;
  place(cr, &x, &y, text, anchor, rise);
  if (gathering(cr)) {
    gather(cr, anchor_x, y, text, anchor, false);
    return;
  }
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, files::drawn_text(text).c_str());
  cairo_new_path(cr);
}

void text_upward(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -M_PI / 2);
  text_at(cr, 0, 0, text, Anchor::kCentre, Rise::kMiddle);
  cairo_restore(cr);
}

void label_at(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor, Rise rise) {
  const double anchor_x = x;
  place(cr, &x, &y, text, anchor, rise);
  if (gathering(cr)) {
    gather(cr, anchor_x, y, text, anchor, true);
    return;
  }
  cairo_save(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, files::drawn_text(text).c_str());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, files::drawn_text(text).c_str());
  cairo_new_path(cr);
}

}  // namespace report
