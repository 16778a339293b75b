#include "chart/plot.h"

#include <vector>

#include "state/state.h"
#include "chart/bar.h"
#include "chart/trace.h"
#include "screen/graphics.h"
#include "view/projection.h"

namespace {

// A row's colour: the first, unless one of the tests matches its harmonic; the last match
// stands.
constexpr int16_t kFirstRowColour = CYAN;
struct RowColourTest {
  int16_t k, colour;
};
constexpr RowColourTest kRowColourTests[] = {
    {1, LIGHTGREEN}, {2, LIGHTGREEN}, {4, CYAN},      {16, LIGHTRED},
    {32, LIGHTBLUE}, {64, LIGHTRED},  {128, LIGHTRED},
};

constexpr float kMiddle = z_max / 2;
constexpr SceneSegment kTimeAxis[] = {
    {0, 0, kMiddle, x_max, 0, kMiddle},
    {x_max, 0, kMiddle, x_max - 10, 0, kMiddle + 3},
    {x_max, 0, kMiddle, x_max - 10, 0, kMiddle - 3},
};

// As the window selects it, call for call: cyan first, then every test in turn, so a row
// may select its colour twice.
void select_colour(const ChartBar& bar) {
  if (bar.row == 0) {
    setcolor(WHITE);
    return;
  }
  setcolor(kFirstRowColour);
  for (const RowColourTest& test : kRowColourTests) {
    if (bar.k == test.k) setcolor(test.colour);
  }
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
    select_colour(all[b]);
    draw_bar(&corners[b * kBarCorners]);
  }
}

void time_axis() {
  setcolor(LIGHTBLUE);
  draw_segments(kTimeAxis);
}

}  // namespace

int16_t bar_colour(const ChartBar& bar) {
  if (bar.row == 0) return WHITE;
  int16_t colour = kFirstRowColour;
  for (const RowColourTest& test : kRowColourTests) {
    if (bar.k == test.k) colour = test.colour;
  }
  return colour;
}

std::span<const SceneSegment> time_axis_lines() {
  return kTimeAxis;
}

void plot() {
  bars();
  time_axis();
  trace();
}
