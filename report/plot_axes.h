#pragma once
// The flat panels' axes: a frame, round ticks with their numbers, grid lines and the
// axis names, in the way a plotting library draws them.

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace report {

// A panel's plotting area on the page.
struct Area {
  double left, top, width, height;
  double right() const { return left + width; }
  double bottom() const { return top + height; }
};

// Values low to high drawn from page position from to page position to.
struct Axis {
  double low, high, from, to;
  double at(double value) const {
    return high == low ? from : from + (value - low) * (to - from) / (high - low);
  }
};

// Round values (1, 2 or 5 times a power of ten apart) within [low, high], about `wanted`
// of them, and the decimals that write them.
struct Ticks {
  std::vector<double> values;
  int decimals = 0;
};
Ticks round_ticks(double low, double high, int wanted);
std::string tick_text(double value, int decimals);
// How an axis writes a tick's value: tick_text, or a time of day.
using TickText = std::function<std::string(double value, int decimals)>;
// Along a level axis numbers stand side by side, along an upright one over each other.
enum class Along { kLevel, kUpright };
// The points two neighbouring numbers of an axis need between their ticks in the labels'
// font: half of each one's width and a gap along a level axis, a digit's height and a gap
// along an upright one, so that no two numbers touch.
double tick_room(cairo_t* cr, const std::string& one, const std::string& next, Along along);
// round_ticks over [low, high], coarsened to the next round step until every two
// neighbouring numbers have their tick_room on the axis: at most about `wanted` of them.
// Where the next round step would leave one number alone, every other number of the step
// before (4 times a power of ten apart) when they have their room.
Ticks spaced_ticks(cairo_t* cr, const Axis& axis, double low, double high, int wanted,
                   Along along, const TickText& text = tick_text);
// About how many numbers an axis of this length in points takes along it: one in 70 points,
// 2 to 8.
int ticks_along(double length);
// The smallest round value (1, 2 or 5 times a power of ten) at or above value > 0.
double round_up(double value);
// The decimals that write multiples of a round step.
int decimals_of(double step);
// A size in volts in the unit that reads best: V, mV or \u00b5V, and the factor to it.
struct VoltUnit {
  double per_volt;
  std::string name;
};
VoltUnit volt_unit(double volts);

// How a record's time is shown: in samples, or in seconds scaled to s, ms, us or ns when
// the sample interval is known.
struct TimeUnit {
  double per_sample;  // units per sample
  std::string name;   // "time (ms)"
};
TimeUnit time_unit(double sample_interval_s, int samples);

void draw_frame(cairo_t* cr, const Area& area);
// Ticks below the area, numbered, the name under them; grid lines across it when asked.
void x_ticks(cairo_t* cr, const Area& area, const Axis& x, const Ticks& ticks,
             const std::string& name, bool grid);
// Ticks left of the area, numbered, the name read upward beside them.
void y_ticks(cairo_t* cr, const Area& area, const Axis& y, const Ticks& ticks,
             const std::string& name, bool grid);
// Named places on the left instead of numbers.
struct Category {
  double at;  // page y
  std::string text;
};
void y_categories(cairo_t* cr, const Area& area, const std::vector<Category>& categories,
                  const std::string& name);

// A panel's letter and title above its area, broken into lines no wider than `width`
// (0: one line).
void panel_title(cairo_t* cr, const Area& area, const std::string& letter,
                 const std::string& title, double width = 0);

}  // namespace report
