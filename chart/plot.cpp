#include "chart/plot.h"

#include "app/state.h"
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
