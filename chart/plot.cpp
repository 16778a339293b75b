#include "chart/plot.h"

#include <vector>

#include "state/state.h"
#include "chart/bar.h"
#include "chart/bars.h"
#include "chart/trace.h"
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

// The full-record bar in white, each row in its own colour; every corner of every bar is
// projected first, together.
void bars() {
  std::vector<ChartBar> all;
  for_each_bar([&](const ChartBar& bar) { all.push_back(bar); });
  const size_t count = all.size() * kBarCorners;
  std::vector<float> x(count), y(count), z(count);
  for (size_t b = 0; b < all.size(); ++b) {
    const ChartBar& bar = all[b];
    const size_t at = b * kBarCorners;
    bar_corners(bar.x0, bar.y0, bar.width_x, bar.width_y, bar.hight, &x[at], &y[at], &z[at]);
  }
  std::vector<ScreenPoint> corners(count);
  project_all(x.data(), y.data(), z.data(), static_cast<int>(count), corners.data());
  for (size_t b = 0; b < all.size(); ++b) {
    if (all[b].row == 0) {
      setcolor(WHITE);
    } else {
      select_row_color(all[b].k);
    }
    draw_bar(&corners[b * kBarCorners]);
  }
}

void time_axis() {
  setcolor(LIGHTBLUE);
  line_3d(0, 0, z_max / 2, x_max, 0, z_max / 2);
  line_3d(x_max, 0, z_max / 2, x_max - 10, 0, z_max / 2 + 3);
  line_3d(x_max, 0, z_max / 2, x_max - 10, 0, z_max / 2 - 3);
}

}  // namespace

void plot() {
  bars();
  time_axis();
  trace();
}
