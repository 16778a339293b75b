#include "chart/plot.h"

#include <vector>

#include "state/state.h"
#include "chart/bar.h"
#include "chart/scene.h"
#include "chart/trace.h"
#include "screen/graphics.h"
#include "view/projection.h"

namespace {

// As the window selects it, call for call: cyan first, then every test in turn, so a row
// may select its colour twice.
void select_colour(ScreenState& s, const ChartBar& bar) {
  if (bar.row == 0) {
    setcolor(s, kFullRecordColour);
    return;
  }
  setcolor(s, kFirstRowColour);
  for (const RowColourTest& test : kRowColourTests) {
    if (bar.k == test.k) setcolor(s, test.colour);
  }
}

// The full-record bar in white, each row in its own colour; every corner of every bar is
// projected first, together.
void bars(ChartState& s) {
  const std::vector<SceneBar> all = scene_bars(&s.U[0], s.E_masshtab, &s.amplitudes);
  const size_t count = all.size() * kBarCorners;
  std::vector<float> x(count), y(count), z(count);
  for (size_t b = 0; b < all.size(); ++b) {
    for (int c = 0; c < kBarCorners; ++c) {
      const ScenePoint& p = all[b].corners[c];
      const size_t at = b * kBarCorners + c;
      x[at] = p.x;
      y[at] = p.y;
      z[at] = p.z;
    }
  }
  std::vector<ScreenPoint> corners(count);
  project_all(s, x.data(), y.data(), z.data(), static_cast<int>(count), corners.data());
  for (size_t b = 0; b < all.size(); ++b) {
    select_colour(s, all[b].bar);
    draw_bar(s, &corners[b * kBarCorners]);
  }
}

void time_axis(ScreenState& s) {
  setcolor(s, LIGHTBLUE);
  draw_segments(s, time_axis_lines());
}

}  // namespace

void plot(ChartState& s) {
  bars(s);
  time_axis(s);
  trace(s);
}
