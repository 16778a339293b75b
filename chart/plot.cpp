#include "chart/plot.h"

#include <cmath>

#include "app/numeric.h"
#include "app/state.h"
#include "chart/bar.h"
#include "chart/bars.h"
#include "screen/graphics.h"
#include "view/projection.h"

namespace {

// Cyan first, then every test in turn, so a row may select its colour twice.
void select_row_color(int16_t k) {
  setcolor(CYAN);
  if (k == 1) setcolor(LIGHTGREEN);
  if (k == 2) setcolor(LIGHTGREEN);
  if (k == 4) setcolor(CYAN);
  if (k == 16) setcolor(LIGHTRED);
  if (k == 32) setcolor(LIGHTBLUE);
  if (k == 64) setcolor(LIGHTRED);
  if (k == 128) setcolor(LIGHTRED);
}

// The full-record bar in white, each row in its own colour.
void bars() {
  for_each_bar([](const ChartBar& bar) {
    if (bar.row == 0) {
      setcolor(WHITE);
    } else {
      select_row_color(bar.k);
    }
    plot_bar(bar.x0, bar.y0, bar.width_x, bar.width_y, bar.hight);
  });
}

float largest_magnitude() {
  float U_max = 0.0f;
  for (int16_t i = 0; i < N_max; ++i) {
    const auto magnitude = static_cast<float>(std::fabs(static_cast<double>(U[i])));
    if (U_max < magnitude) U_max = magnitude;
  }
  return U_max;
}

void time_axis() {
  setcolor(LIGHTBLUE);
  line_3d(0, 0, z_max / 2, x_max, 0, z_max / 2);
  line_3d(x_max, 0, z_max / 2, x_max - 10, 0, z_max / 2 + 3);
  line_3d(x_max, 0, z_max / 2, x_max - 10, 0, z_max / 2 - 3);
}

// x_max * i / N_max is exact in floating point (N_max is a power of two), so its truncation
// is the integer quotient.
int16_t trace_x(int16_t i) {
  return static_cast<int16_t>(x_max * i / N_max);
}

// The trace's height scale. An all-zero record has none: its trace lies flat on the time
// axis.
struct TraceScale {
  explicit TraceScale(float largest)
      : U_max(largest), per_volt(largest == 0.0f ? 0.0 : z_max / double{largest} / 2.0) {}
  float U_max;
  double per_volt;  // an estimate, for the fast path below
};

// z_max * U[i] / U_max / 2 in extended precision, truncated. The double estimate is off by
// less than 1e-13, so its truncation is the exact one unless it lies closer than that to a
// whole number; only then is the exact quotient formed.
int16_t trace_z(int16_t i, const TraceScale& scale) {
  if (scale.U_max == 0.0f) return 0;
  const float u = U[i];
  const double estimate = u * scale.per_volt;
  const int whole = static_cast<int>(estimate);
  const double fraction = estimate - whole;
  constexpr double margin = 1e-9;
  if (fraction > margin && fraction < 1 - margin) return static_cast<int16_t>(whole);
  if (fraction < -margin && fraction > margin - 1) return static_cast<int16_t>(whole);
  return trunc16(static_cast<long double>(z_max) * u / scale.U_max / 2.0L);
}

// Each point ends one line and starts the next, so it is projected once.
void trace(const TraceScale& scale) {
  setcolor(YELLOW);
  ScreenPoint from = project(trace_x(0), 0, trace_z(0, scale) + z_max / 2);
  for (int16_t i = 1; i < N_max; ++i) {
    const ScreenPoint to = project(trace_x(i), 0, trace_z(i, scale) + z_max / 2);
    line_between(from, to);
    from = to;
  }
}

}  // namespace

void plot() {
  bars();
  const TraceScale scale(largest_magnitude());
  time_axis();
  trace(scale);
}
