#include "report/figure_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "state/state.h"
#include "report/figure_style.h"
#include "view/projection.h"

namespace report {

namespace {

struct Point {
  double x, y;
};

// Where the window puts a scene point, before its truncation to whole pixels.
Point at(float x, float y, float z) {
  const float scene[3] = {x, y, z};
  float q[2];
  get_q(scene, q);
  return {x_center + double{q[0]}, y_center + double{q[1]}};
}

void segment(cairo_t* cr, Point from, Point to) {
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
}

void stroke(cairo_t* cr, Rgb colour, double width) {
  set_colour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

const float kBox[8][3] = {
    {0, 0, 0},     {x_max, 0, 0},     {x_max, y_max, 0},     {0, y_max, 0},
    {0, 0, z_max}, {x_max, 0, z_max}, {x_max, y_max, z_max}, {0, y_max, z_max}};

Point corner(int c) {
  return at(kBox[c][0], kBox[c][1], kBox[c][2]);
}

void clip_near_box(cairo_t* cr) {
  constexpr double kRoom = 160;  // pixels around the box that labels and bars may use
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (int c = 0; c < 8; ++c) {
    const Point p = corner(c);
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  cairo_rectangle(cr, left - kRoom, top - kRoom, right - left + 2 * kRoom,
                  bottom - top + 2 * kRoom);
  cairo_clip(cr);
}

void box(cairo_t* cr) {
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& edge : kEdges) segment(cr, corner(edge[0]), corner(edge[1]));
  stroke(cr, kFrame, kThin);
}

// The twelve edges the window draws for a bar: the top in the row's colour, the floor
// outline and the uprights in grey.
void bar(cairo_t* cr, const ChartBar& b) {
  const float x0 = b.x0, y0 = b.y0, h = b.hight;
  const float x1 = x0 + b.width_x, y1 = y0 + b.width_y;
  const Point top[4] = {at(x0, y0, h), at(x1, y0, h), at(x1, y1, h), at(x0, y1, h)};
  const Point floor[4] = {at(x0, y0, 0), at(x1, y0, 0), at(x1, y1, 0), at(x0, y1, 0)};
  for (int c = 0; c < 4; ++c) {
    segment(cr, floor[c], floor[(c + 1) % 4]);
    segment(cr, top[c], floor[c]);
  }
  stroke(cr, kEdge, kThin);
  for (int c = 0; c < 4; ++c) segment(cr, top[c], top[(c + 1) % 4]);
  stroke(cr, row_colour(b.row), kMedium);
}

float largest_magnitude() {
  float largest = 0.0f;
  for (int16_t i = 0; i < N_max; ++i) largest = std::max(largest, std::fabs(U[i]));
  return largest;
}

// The waveform in the front plane about mid-height, its largest magnitude reaching the
// top or the floor of the box as in the window, drawn through every sample unrounded.
void waveform(cairo_t* cr) {
  const float middle = z_max / 2;
  segment(cr, at(0, 0, middle), at(x_max, 0, middle));
  stroke(cr, kTimeAxis, kThin);

  const float largest = largest_magnitude();
  const double per_volt = largest == 0.0f ? 0.0 : z_max / 2.0 / largest;
  for (int16_t i = 0; i < N_max; ++i) {
    const Point p = at(static_cast<float>(double{x_max} * i / N_max), 0,
                       static_cast<float>(middle + U[i] * per_volt));
    if (i == 0) {
      cairo_move_to(cr, p.x, p.y);
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  stroke(cr, kTrace, kMedium);
}

float scene_x_of_sample(int sample) {
  return static_cast<float>(double{x_max} * sample / N_max);
}

// Labels stand off the floor's edges diagonally, down and away from the box, so that they
// clear both the floor and the face above the edge in any view from above.
constexpr float kStandOff = 14;
constexpr float kNameStandOff = 30;  // for the axis's name

// Ticks along the front edge of the floor, every eighth of the record, numbered every
// quarter, with the axis named beyond them.
void time_axis_in_samples(cairo_t* cr) {
  constexpr int kTicks = 8;
  for (int t = 0; t <= kTicks; ++t) {
    const float x = scene_x_of_sample(N_max * t / kTicks);
    const float tick = t % 2 == 0 ? 5.0f : 2.5f;
    segment(cr, at(x, 0, 0), at(x, -tick, -tick));
  }
  stroke(cr, kInk, kThin);
  set_colour(cr, kInk);
  set_font(cr, kLabelSize);
  for (int t = 0; t <= kTicks; t += 2) {
    const int sample = N_max * t / kTicks;
    const Point p = at(scene_x_of_sample(sample), -kStandOff, -kStandOff);
    text_at(cr, p.x, p.y, std::to_string(sample), Anchor::kCentre);
  }
  const Point name = at(x_max / 2, -kNameStandOff, -kNameStandOff);
  text_at(cr, name.x, name.y, "time, samples", Anchor::kCentre);
}

// Each row named by its harmonic off the side edge of the floor where the rows start; the
// unit follows the last, as on an axis.
void row_labels(cairo_t* cr, const std::vector<MeasuredBar>& bars) {
  set_font(cr, kLabelSize);
  const Point edge = at(0, 0, 0);
  const Point off = at(-kStandOff, 0, -kStandOff);
  const Anchor anchor = off.x >= edge.x ? Anchor::kLeft : Anchor::kRight;
  const int16_t last_row = bars.empty() ? 0 : bars.back().bar.row;
  for (const MeasuredBar& measured : bars) {
    const ChartBar& b = measured.bar;
    if (b.x0 != 0) continue;
    const Point p = at(-kStandOff, b.y0 + b.width_y / 2, -kStandOff);
    set_colour(cr, row_colour(b.row));
    std::string name = b.row == 0 ? "mean" : std::to_string(b.k);
    if (b.row == last_row) name += " cycles per record";
    text_at(cr, p.x, p.y, name, anchor);
  }
}

}  // namespace

void draw_scene(cairo_t* cr, const std::vector<MeasuredBar>& bars) {
  cairo_save(cr);
  clip_near_box(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  box(cr);
  for (const MeasuredBar& measured : bars) bar(cr, measured.bar);
  waveform(cr);
  time_axis_in_samples(cr);
  row_labels(cr, bars);
  cairo_restore(cr);
}

}  // namespace report
