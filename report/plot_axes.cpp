/*
 * Works out where an axis gets its numbers and draws the frames, ticks, names and titles around a
 * flat panel. A raw spacing is rounded up to 1, 2 or 5 times a power of ten, the multiples of that
 * step inside the range become the ticks, and the step is coarsened while neighbouring numbers
 * lack room. The drawing functions take those ticks, map each value to the page through an Axis
 * and write it with the decimals the step needs.
 */
#include "report/plot_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/figure_style.h"

namespace report {

namespace {

constexpr double kTick = 3.5;
constexpr double kTickGap = 2.5;  // between a tick and its number
constexpr double kLabelGap = 3.5;  // between two numbers of an axis, half the labels' size

double decade_below(double value) {
  return std::pow(10.0, std::floor(std::log10(value)));
}

}  // namespace

// Tries 1, 2 and 5 times the power of ten at or below the value, then ten times it: 0.03 gives
// 0.05 and 7 gives 10. The tolerance keeps a value that rounding pushed just above a round step on
// that step. The logarithm needs a value above zero.
double round_up(double value) {
  const double decade = decade_below(value);
  for (const double step : {1.0, 2.0, 5.0}) {
    if (step * decade >= value * (1 - 1e-12)) return step * decade;
  }
  return 10.0 * decade;
}

int decimals_of(double step) {
  // 0.05 has a logarithm near -1.3, whose floor of -2 gives two decimals; steps of 1 and more give
  // none. The small addition stops a power of ten whose logarithm lands just under a whole number
  // from gaining a decimal.
  return std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
}

VoltUnit volt_unit(double volts) {
  // The negated test also catches NaN, so zero, negative and undefined sizes stay in volts. 0.05
  // becomes 50 mV.
  if (volts >= 0.1 || !(volts > 0)) return {1, "V"};
  if (volts >= 1e-4) return {1e3, "mV"};
  return {1e6, "\u00b5V"};
}

namespace {

// An empty, reversed or infinite range has no usable step, and dividing by its length would fail.
bool spannable(double low, double high) {
  return high > low && std::isfinite(low) && std::isfinite(high);
}

// The multiples of step within [low, high].
Ticks ticks_of_step(double low, double high, double step) {
  Ticks ticks;
  ticks.decimals = decimals_of(step);
  // Counting whole multiples rather than adding the step keeps errors from piling up. The
  // tolerances here and in the loop keep a tick that falls on either end of the range despite
  // rounding.
  const double first = std::ceil(low / step - 1e-9);
  for (double n = first; n * step <= high + step * 1e-9; n += 1) {
    // A multiple of the step, free of the sum's rounding; -0 written as 0.
    ticks.values.push_back(n * step + 0.0);
  }
  return ticks;
}

// Whether every two neighbouring numbers have their room on an axis of `per_unit` points
// to a unit of its values.
bool spaced(cairo_t* cr, const Ticks& ticks, double per_unit, Along along, const TickText& text) {
  // With one tick or none there is no pair to compare, so the answer is true.
  for (size_t n = 1; n < ticks.values.size(); ++n) {
    const double apart = (ticks.values[n] - ticks.values[n - 1]) * per_unit;
    if (apart < tick_room(cr, text(ticks.values[n - 1], ticks.decimals),
                          text(ticks.values[n], ticks.decimals), along)) {
      return false;
    }
  }
  return true;
}

}  // namespace

Ticks round_ticks(double low, double high, int wanted) {
  // A range that cannot be divided gets a single tick at its low end.
  if (!spannable(low, high)) return Ticks{{low}, 0};
  // For 0 to 4096 with 5 wanted, the raw spacing 819.2 rounds up to 1000, giving 0, 1000, 2000,
  // 3000 and 4000.
  return ticks_of_step(low, high, round_up((high - low) / std::max(wanted, 1)));
}

double tick_room(cairo_t* cr, const std::string& one, const std::string& next, Along along) {
  // The label font is set only inside this save and restore, so measuring leaves the caller's font
  // as it was.
  cairo_save(cr);
  set_font(cr, kLabelSize);
  cairo_text_extents_t digit;
  cairo_text_extents(cr, "0", &digit);
  const double room = along == Along::kUpright
                          ? -digit.y_bearing + kLabelGap
                          : (text_width(cr, one) + text_width(cr, next)) / 2 + kLabelGap;
  cairo_restore(cr);
  return room;
}

Ticks spaced_ticks(cairo_t* cr, const Axis& axis, double low, double high, int wanted,
                   Along along, const TickText& text) {
  Ticks ticks = round_ticks(low, high, wanted);
  if (!spannable(low, high) || !spannable(axis.low, axis.high)) return ticks;
  // The absolute value serves upright axes too, where larger values may stand at smaller page
  // positions.
  const double per_unit = std::fabs(axis.to - axis.from) / (axis.high - axis.low);
  // The same step round_ticks has just used, needed here as the start for coarsening.
  double step = round_up((high - low) / std::max(wanted, 1));
  while (ticks.values.size() > 1 && !spaced(cr, ticks, per_unit, along, text)) {
    const double finer = step;
    // The nudge is larger than round_up's own tolerance, so each pass moves on to the next step,
    // 1000 to 2000 to 5000. The step keeps growing, so the loop ends once the numbers fit or fewer
    // than two remain.
    step = round_up(step * (1 + 1e-9));
    ticks = ticks_of_step(low, high, step);
    // Rather than a lone number where every other of the finer step's would stand apart
    // (0 and 4000 for 0 to 4096 where 0, 2000 and 4000 touch).
    const Ticks every_other = ticks_of_step(low, high, 2 * finer);
    if (ticks.values.size() < 2 && every_other.values.size() > 1 &&
        spaced(cr, every_other, per_unit, along, text)) {
      return every_other;
    }
  }
  return ticks;
}

int ticks_along(double length) {
  // One number for each 60 points, rounded down and held to 3 to 8: 300 points take 5.
  return std::clamp(static_cast<int>(length / 60), 3, 8);
}

std::string tick_text(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  // Text made up only of zeros, a point and a minus sign is written as a plain 0, so -0.004 at two
  // decimals does not read "-0.00".
  if (out.find_first_not_of("-0.") == std::string::npos) return "0";
  return out;
}

TimeUnit time_unit(double sample_interval_s, int samples) {
  if (!(sample_interval_s > 0) || !std::isfinite(sample_interval_s)) return {1.0, "time (samples)"};
  const double total = sample_interval_s * samples;
  struct Unit {
    double seconds;
    const char* name;
  };
  for (const Unit unit : {Unit{1, "s"}, Unit{1e-3, "ms"}, Unit{1e-6, "\u00b5s"}, Unit{1e-9, "ns"}}) {
    if (total >= unit.seconds || unit.seconds == 1e-9) {
      return {sample_interval_s / unit.seconds, std::string("time (") + unit.name + ")"};
    }
  }
  return {sample_interval_s, "time (s)"};
}

void draw_frame(cairo_t* cr, const Area& area) {
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  set_colour(cr, kInk);
  cairo_set_line_width(cr, kMedium);
  cairo_stroke(cr);
}

void x_ticks(cairo_t* cr, const Area& area, const Axis& x, const Ticks& ticks,
             const std::string& name, bool grid) {
  set_font(cr, kLabelSize);
  for (const double value : ticks.values) {
    const double at = x.at(value);
    if (grid) {
      // The grid line is stroked before its tick, so the darker tick and number lie over it, and
      // the ink colour set for the tick carries on to the number.
      cairo_move_to(cr, at, area.top);
      cairo_line_to(cr, at, area.bottom());
      set_colour(cr, kGrid);
      cairo_set_line_width(cr, kThin);
      cairo_stroke(cr);
    }
    cairo_move_to(cr, at, area.bottom());
    cairo_line_to(cr, at, area.bottom() + kTick);
    set_colour(cr, kInk);
    cairo_set_line_width(cr, kThin * 1.5);
    cairo_stroke(cr);
    text_at(cr, at, area.bottom() + kTick + kTickGap, tick_text(value, ticks.decimals),
            Anchor::kCentre, Rise::kBelow);
  }
  // The name's top stands 18 points below the area, clear of the tick, the gap and the row of
  // numbers.
  text_at(cr, area.left + area.width / 2, area.bottom() + kTick + kTickGap + kLabelSize + 5,
          name, Anchor::kCentre, Rise::kBelow);
}

void y_ticks(cairo_t* cr, const Area& area, const Axis& y, const Ticks& ticks,
             const std::string& name, bool grid) {
  set_font(cr, kLabelSize);
  double widest = 0;
  for (const double value : ticks.values) {
    const double at = y.at(value);
    if (grid) {
      cairo_move_to(cr, area.left, at);
      cairo_line_to(cr, area.right(), at);
      set_colour(cr, kGrid);
      cairo_set_line_width(cr, kThin);
      cairo_stroke(cr);
    }
    cairo_move_to(cr, area.left, at);
    cairo_line_to(cr, area.left - kTick, at);
    set_colour(cr, kInk);
    cairo_set_line_width(cr, kThin * 1.5);
    cairo_stroke(cr);
    const std::string text = tick_text(value, ticks.decimals);
    // The widest number decides how far left the name goes, so long numbers do not run into it.
    widest = std::max(widest, text_width(cr, text));
    text_at(cr, area.left - kTick - kTickGap, at, text, Anchor::kRight);
  }
  text_upward(cr, area.left - kTick - kTickGap - widest - 8, area.top + area.height / 2, name);
}

void y_categories(cairo_t* cr, const Area& area, const std::vector<Category>& categories,
                  const std::string& name) {
  set_font(cr, kLabelSize);
  set_colour(cr, kInk);
  double widest = 0;
  for (const Category& category : categories) {
    widest = std::max(widest, text_width(cr, category.text));
    // The position is already a page height and passes through no Axis. No tick is drawn, but its
    // length is still left free, so these names line up with numbers set by y_ticks.
    text_at(cr, area.left - kTick - kTickGap, category.at, category.text, Anchor::kRight);
  }
  text_upward(cr, area.left - kTick - kTickGap - widest - 8, area.top + area.height / 2, name);
}

void panel_title(cairo_t* cr, const Area& area, const std::string& letter,
                 const std::string& title, double width) {
  set_colour(cr, kInk);
  set_font(cr, kPanelTitleSize, true);
  const double y = area.top - 8;
  text_at(cr, area.left - 40, y, letter, Anchor::kLeft, Rise::kAbove);
  // The regular font has to be set before wrapping, because wrapped measures in the current font
  // and the letter was drawn in bold.
  set_font(cr, kPanelTitleSize);
  const std::vector<std::string> lines =
      width > 0 ? wrapped(cr, title, width) : std::vector<std::string>{title};
  // The last line just above the panel, the others above it.
  for (size_t n = 0; n < lines.size(); ++n) {
    // Lines stand 11.5 points apart: of two, the first is raised by 11.5 and the last stays 8
    // points above the area, so a longer title grows upward, away from the panel.
    const double up = static_cast<double>(lines.size() - 1 - n) * (kPanelTitleSize + 3);
    text_at(cr, area.left, y - up, lines[n], Anchor::kLeft, Rise::kAbove);
  }
}

}  // namespace report
