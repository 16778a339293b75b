#include "report/figure_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "state/state.h"
#include "report/figure_style.h"
#include "report/plot_axes.h"
#include "report/time_map.h"
#include "chart/trace.h"
#include "view/projection.h"

namespace report {

namespace {

struct Point {
  double x, y;
};

// Where the window puts a scene point, before its truncation to whole pixels.
Point at(const State& s, float x, float y, float z) {
  const float scene[3] = {x, y, z};
  float q[2];
  get_q(s, scene, q);
  return {s.x_center + double{q[0]}, s.y_center + double{q[1]}};
}

Point at(const State& s, const ScenePoint& p) {
  return at(s, p.x, p.y, p.z);
}

// Toward the viewer: the screen's x and y are ksi and eta (y downward), so the direction
// into the screen is ksi x eta and the viewer looks from the other side.
struct Toward {
  double x, y, z;
};
Toward toward_viewer(const State& s) {
  return {-(double{s.ksi[1]} * s.eta[2] - double{s.ksi[2]} * s.eta[1]),
          -(double{s.ksi[2]} * s.eta[0] - double{s.ksi[0]} * s.eta[2]),
          -(double{s.ksi[0]} * s.eta[1] - double{s.ksi[1]} * s.eta[0])};
}

void segment(cairo_t* cr, Point from, Point to) {
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
}

void stroke(cairo_t* cr, Rgb colour, double width) {
  set_colour(cr, colour);
  set_page_line_width(cr, width);
  cairo_stroke(cr);
}

void polygon(cairo_t* cr, const Point* points, int count) {
  cairo_move_to(cr, points[0].x, points[0].y);
  for (int n = 1; n < count; ++n) cairo_line_to(cr, points[n].x, points[n].y);
  cairo_close_path(cr);
}

void clip_near_box(const State& s, cairo_t* cr) {
  constexpr double kRoom = 160;  // pixels around the box that labels and bars may use
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const float x : {0.0f, float{x_max}}) {
    for (const float y : {0.0f, float{y_max}}) {
      for (const float z : {0.0f, float{z_max}}) {
        const Point p = at(s, x, y, z);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
      }
    }
  }
  // The room is in points of the page: the labels keep their size when the panel is scaled.
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  const double scale = std::hypot(user.xx, user.yx);
  const double room = scale > 0 ? kRoom / scale : kRoom;
  cairo_rectangle(cr, left - room, top - room, right - left + 2 * room, bottom - top + 2 * room);
  cairo_clip(cr);
}

// The scene's lines of one role, in one style.
void lines_of(const State& s, cairo_t* cr, const ChartScene& scene, SceneRole role, Rgb colour,
              double width) {
  for (const RoleSegments& part : scene.lines) {
    if (part.role != role) continue;
    for (const SceneSegment& g : part.segments) {
      segment(cr, at(s, g.x1, g.y1, g.z1), at(s, g.x2, g.y2, g.z2));
    }
  }
  stroke(cr, colour, width);
}

// Volts per scene unit of height at the bar scale shown; nothing when the scale makes no bar.
double volts_per_unit(const State& s) {
  if (!(s.E_masshtab > 0.0f) || !std::isfinite(s.E_masshtab)) return 0;
  return kAmplitudePerHeight / s.E_masshtab;
}

// The far walls and the floor, lightly shaded, with a grid line at each round amplitude.
void walls(const State& s, cairo_t* cr, const Toward& v, const Ticks& amplitudes, double per_unit) {
  const float far_x = v.x > 0 ? 0.0f : float{x_max};
  const float far_y = v.y > 0 ? 0.0f : float{y_max};
  const Point x_wall[4] = {at(s, far_x, 0, 0), at(s, far_x, y_max, 0), at(s, far_x, y_max, z_max),
                           at(s, far_x, 0, z_max)};
  const Point y_wall[4] = {at(s, 0, far_y, 0), at(s, x_max, far_y, 0), at(s, x_max, far_y, z_max),
                           at(s, 0, far_y, z_max)};
  const Point floor[4] = {at(s, 0, 0, 0), at(s, x_max, 0, 0), at(s, x_max, y_max, 0),
                          at(s, 0, y_max, 0)};
  for (const Point* wall : {x_wall, y_wall, floor}) {
    polygon(cr, wall, 4);
    set_colour(cr, {0.965, 0.965, 0.965});
    cairo_fill(cr);
  }
  if (per_unit <= 0) return;
  for (const double volts : amplitudes.values) {
    const auto z = static_cast<float>(volts / per_unit);
    if (z <= 0 || z > z_max) continue;
    segment(cr, at(s, far_x, 0, z), at(s, far_x, y_max, z));
    segment(cr, at(s, 0, far_y, z), at(s, x_max, far_y, z));
  }
  stroke(cr, kGrid, kThin * 1.5);
}

// One bar as a solid: the three faces turned toward the viewer, each side a shade darker
// than the top, outlined.
void solid_bar(const State& s, cairo_t* cr, const SceneBar& bar, const Toward& v) {
  using namespace bar_corner;
  const ScenePoint* c = bar.corners;
  Point p[kBarCorners];
  for (int n = 0; n < kBarCorners; ++n) p[n] = at(s, c[n]);
  // A face by its corners: the top's or the floor's, or the side at low or high x or y.
  const int top[4] = {kNear, kAlongX, kFar, kAlongY};
  const int bottom[4] = {kFloor + kNear, kFloor + kAlongX, kFloor + kFar, kFloor + kAlongY};
  const int low_x[4] = {kNear, kAlongY, kFloor + kAlongY, kFloor + kNear};
  const int high_x[4] = {kAlongX, kFar, kFloor + kFar, kFloor + kAlongX};
  const int low_y[4] = {kNear, kAlongX, kFloor + kAlongX, kFloor + kNear};
  const int high_y[4] = {kAlongY, kFar, kFloor + kFar, kFloor + kAlongY};
  // A bar whose top lies below the floor shows its top from below.
  const bool upright = c[kNear].z >= c[kFloor].z;
  const int* faces[3] = {v.x > 0 ? high_x : low_x, v.y > 0 ? high_y : low_y,
                         (v.z > 0) == upright ? top : bottom};
  const double light[3] = {0.78, 0.62, 1.0};
  const Rgb colour = row_colour(bar.bar.row);
  for (int f = 0; f < 3; ++f) {
    Point corners[4];
    for (int n = 0; n < 4; ++n) corners[n] = p[faces[f][n]];
    polygon(cr, corners, 4);
    set_colour(cr, shade(colour, light[f]));
    cairo_fill_preserve(cr);
    stroke(cr, shade(colour, 0.4), 0.35);
  }
}

// Bars from the farthest to the nearest. Rows lie one behind the other along y and the
// bars of a row side by side along x, so a plane between any two bars parts them: the row
// on the far side of it, and within a row the bar on the far side, is drawn first.
std::vector<const SceneBar*> far_to_near(const ChartScene& scene, const Toward& v) {
  std::vector<const SceneBar*> order;
  for (const SceneBar& bar : scene.bars) order.push_back(&bar);
  std::stable_sort(order.begin(), order.end(), [&v](const SceneBar* a, const SceneBar* b) {
    if (a->bar.y0 != b->bar.y0) return v.y > 0 ? a->bar.y0 < b->bar.y0 : a->bar.y0 > b->bar.y0;
    return v.x > 0 ? a->bar.x0 < b->bar.x0 : a->bar.x0 > b->bar.x0;
  });
  return order;
}

// The waveform in the front plane through every sample, and the time axis under it.
void waveform(const State& s, cairo_t* cr, const ChartScene& scene) {
  lines_of(s, cr, scene, SceneRole::kTimeAxis, kMuted, kThin);
  for (size_t i = 0; i < scene.trace.size(); ++i) {
    const Point p = at(s, scene.trace[i]);
    if (i == 0) {
      cairo_move_to(cr, p.x, p.y);
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  stroke(cr, kTrace, 0.5);
}

// The panel's labels, which must not run into each other or the page's edge as the panel
// is scaled down to a narrow page: the axes' names are drawn as they come; the numbers and row names wait until every name is placed, and one that would touch a
// label already placed is left out (fewer ticks rather than words over words).
class Labels {
 public:
  explicit Labels(cairo_t* cr) : cr_(cr) {}
  // An axis's name; left out only where the panel is too small to hold it clear of the
  // names before it.
  void name(const Point& p, const std::string& text, Anchor anchor, Rise rise = Rise::kMiddle) {
    const Box box = box_of(p, text, anchor, rise);
    if (!clear(box)) return;
    placed_.push_back(box);
    label_at(cr_, p.x, p.y, text, anchor, rise);
  }
  // A number or a row's name in the colour set now, drawn by draw_waiting.
  void place(const Point& p, const std::string& text, Anchor anchor) {
    double r = 0, g = 0, b = 0, a = 1;
    cairo_pattern_get_rgba(cairo_get_source(cr_), &r, &g, &b, &a);
    waiting_.push_back({p, text, anchor, {r, g, b}});
  }
  void draw_waiting() {
    for (const Waiting& w : waiting_) {
      const Box box = box_of(w.at, w.text, w.anchor, Rise::kMiddle);
      if (clear(box)) {
        placed_.push_back(box);
        set_colour(cr_, w.colour);
        label_at(cr_, w.at.x, w.at.y, w.text, w.anchor);
      }
    }
    waiting_.clear();
  }

 private:
  struct Box {
    double left, top, right, bottom;
    bool touches(const Box& o) const {
      return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
  };
  bool clear(const Box& box) const {
    return std::none_of(placed_.begin(), placed_.end(),
                        [&box](const Box& other) { return box.touches(other); });
  }
  struct Waiting {
    Point at;
    std::string text;
    Anchor anchor;
    Rgb colour;
  };
  Box box_of(const Point& p, const std::string& text, Anchor anchor, Rise rise) const {
    cairo_text_extents_t digit;
    cairo_text_extents(cr_, "0", &digit);
    const double w = text_width(cr_, text), h = -digit.y_bearing, pad = h / 3;
    const double left = anchor == Anchor::kLeft ? p.x : anchor == Anchor::kCentre ? p.x - w / 2
                                                                                   : p.x - w;
    const double middle = rise == Rise::kAbove ? p.y - h / 2 : rise == Rise::kBelow ? p.y + h / 2 : p.y;
    return {left - pad, middle - h / 2 - pad, left + w + pad, middle + h / 2 + pad};
  }
  cairo_t* cr_;
  std::vector<Box> placed_;
  std::vector<Waiting> waiting_;
};

// Labels stand off the floor's edges diagonally, down and away from the box, so that they
// clear both the floor and the face above the edge in any view from above.
constexpr float kStandOff = 14;
constexpr float kNameStandOff = 32;

float scene_x_of_sample(int sample) {
  return static_cast<float>(double{x_max} * sample / N_max);
}

// Ticks along the near edge of the floor, every eighth of the record, numbered every
// quarter in the figure's time unit, with the axis named beyond them.
void time_labels(const State& s, cairo_t* cr, const Toward& v, const TimeUnit& time,
                 Labels& labels) {
  const float edge = v.y > 0 ? float{y_max} : 0.0f;
  const float out = v.y > 0 ? 1.0f : -1.0f;
  constexpr int kTicks = 8;
  for (int t = 0; t <= kTicks; ++t) {
    const float x = scene_x_of_sample(N_max * t / kTicks);
    const float tick = t % 2 == 0 ? 5.0f : 2.5f;
    segment(cr, at(s, x, edge, 0), at(s, x, edge + out * tick, -tick));
  }
  stroke(cr, kInk, kThin);
  set_colour(cr, kInk);
  set_font(cr, kLabelSize);
  char text[32];
  const Point name = at(s, x_max / 2, edge + out * kNameStandOff, -kNameStandOff);
  labels.name(name, time.name, Anchor::kCentre);
  for (int t = 0; t <= kTicks; t += 2) {
    const int sample = N_max * t / kTicks;
    std::snprintf(text, sizeof text, "%.4g", sample * time.per_sample);
    labels.place(at(s, scene_x_of_sample(sample), edge + out * kStandOff, -kStandOff), text,
                 Anchor::kCentre);
  }
}

// Each row named by its harmonic off the near side edge of the floor, and the axis named
// beyond them.
void row_labels(const State& s, cairo_t* cr, const ChartScene& scene, const Toward& v,
                Labels& labels) {
  const float edge = v.x > 0 ? float{x_max} : 0.0f;
  const float out = v.x > 0 ? 1.0f : -1.0f;
  set_font(cr, kLabelSize);
  const Point corner = at(s, edge, 0, 0);
  const Point off = at(s, edge + out * kStandOff, 0, -kStandOff);
  const Anchor anchor = off.x >= corner.x ? Anchor::kLeft : Anchor::kRight;
  set_colour(cr, kInk);
  for (const SceneBar& bar : scene.bars) {
    const ChartBar& b = bar.bar;
    if (b.N1 != 0) continue;
    labels.place(at(s, edge + out * kStandOff, b.y0 + b.width_y / 2, -kStandOff), row_name(b),
                 anchor);
  }
  const Point name = at(s, edge + out * kNameStandOff * 1.6f, y_max / 2, -kNameStandOff);
  labels.name(name, "harmonic (cycles per record)", anchor);
}

// Round amplitudes at the grid lines of the back walls, numbered at the end of a wall that
// stands leftmost on the page: a bar is read against the wall behind it, where the line of
// its height runs, never against an upright nearer the viewer, which perspective lifts.
void amplitude_labels(const State& s, cairo_t* cr, const Toward& v, const Ticks& amplitudes,
                      double per_unit, Labels& labels) {
  if (per_unit <= 0) return;
  const float far_x = v.x > 0 ? 0.0f : float{x_max};
  const float far_y = v.y > 0 ? 0.0f : float{y_max};
  // The walls' outer uprights: the far x wall's end away from the far corner, and the far
  // y wall's.
  const float ends[2][2] = {{far_x, far_y == 0 ? float{y_max} : 0.0f},
                            {far_x == 0 ? float{x_max} : 0.0f, far_y}};
  const float* edge =
      at(s, ends[0][0], ends[0][1], 0).x <= at(s, ends[1][0], ends[1][1], 0).x ? ends[0] : ends[1];
  set_font(cr, kLabelSize);
  double top_y = INFINITY;
  for (const double volts : amplitudes.values) {
    const auto z = static_cast<float>(volts / per_unit);
    if (z < 0 || z > z_max) continue;
    const Point p = at(s, edge[0], edge[1], z);
    segment(cr, p, {p.x - 4, p.y});
    stroke(cr, kInk, kThin * 1.5);
    set_colour(cr, kInk);
    labels.place({p.x - 6, p.y}, tick_text(volts, amplitudes.decimals), Anchor::kRight);
    top_y = std::min(top_y, p.y);
  }
  const Point top = at(s, edge[0], edge[1], z_max);
  set_colour(cr, kInk);
  labels.name({top.x - 6, std::min(top_y, top.y) - 10}, "amplitude (V)", Anchor::kRight,
              Rise::kAbove);
}

// The waveform's own scale on the front plane, where the trace is drawn: 0 V on the time
// axis, the record's largest magnitude at the top and at the floor of the box, numbered at
// the end of the time axis that stands rightmost on the page.
void waveform_scale(const State& s, cairo_t* cr, float largest, Labels& labels) {
  if (!(largest > 0.0f) || !std::isfinite(largest)) return;
  const float x =
      at(s, 0, 0, kTraceMiddle).x >= at(s, x_max, 0, kTraceMiddle).x ? 0.0f : float{x_max};
  const Point bottom = at(s, x, 0, 0), top = at(s, x, 0, z_max);
  segment(cr, bottom, top);
  stroke(cr, kMuted, kThin);
  set_font(cr, kLabelSize);
  char text[32];
  const struct {
    float z;
    double volts;
  } marks[] = {{0, -double{largest}}, {kTraceMiddle, 0}, {z_max, double{largest}}};
  for (const auto& mark : marks) {
    const Point p = at(s, x, 0, mark.z);
    segment(cr, p, {p.x + 4, p.y});
    stroke(cr, kMuted, kThin * 1.5);
    std::snprintf(text, sizeof text, "%.3g", mark.volts);
    set_colour(cr, kMuted);
    labels.place({p.x + 6, p.y}, mark.volts == 0 ? "0" : text, Anchor::kLeft);
  }
  set_colour(cr, kMuted);
  labels.name({top.x + 6, top.y - 10}, "waveform (V)", Anchor::kLeft, Rise::kAbove);
}

}  // namespace

void draw_scene(const State& s, cairo_t* cr, const ChartScene& scene, const TimeUnit& time) {
  cairo_save(cr);
  clip_near_box(s, cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const Toward v = toward_viewer(s);
  const double per_unit = volts_per_unit(s);
  const Ticks amplitudes = per_unit > 0 ? round_ticks(0, z_max * per_unit, 5) : Ticks{};

  walls(s, cr, v, amplitudes, per_unit);
  lines_of(s, cr, scene, SceneRole::kAxis, kFrame, kThin);
  lines_of(s, cr, scene, SceneRole::kBox, kFrame, kThin);
  // The trace's plane, y = 0, parts it from every bar.
  const bool trace_behind = v.y > 0;
  if (trace_behind) waveform(s, cr, scene);
  for (const SceneBar* bar : far_to_near(scene, v)) solid_bar(s, cr, *bar, v);
  if (!trace_behind) waveform(s, cr, scene);
  Labels labels(cr);
  time_labels(s, cr, v, time, labels);
  row_labels(s, cr, scene, v, labels);
  amplitude_labels(s, cr, v, amplitudes, per_unit, labels);
  waveform_scale(s, cr, scene.largest_magnitude, labels);
  labels.draw_waiting();
  cairo_restore(cr);
}

}  // namespace report
