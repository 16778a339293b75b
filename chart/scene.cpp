/*
 * Builds the chart as plain data in scene units and draws nothing itself. chart_scene gathers the
 * fixed line tables, then the bars, then one trace point for each sample, all from the same
 * record. scene_bars also serves callers that want the bars alone and can pass it kept amplitudes,
 * which chart_scene does not.
 */
#include "chart/scene.h"

#include "state/state.h"
#include "chart/trace.h"
#include "view/frame.h"

namespace {

constexpr float kMiddle = kTraceMiddle;
// The shaft must stay first: chart_scene splits the table after entry 0, taking the rest as the
// arrowhead.
constexpr SceneSegment kTimeAxis[] = {
    {0, 0, kMiddle, x_max, 0, kMiddle},
    {x_max, 0, kMiddle, x_max - 10, 0, kMiddle + 3},
    {x_max, 0, kMiddle, x_max - 10, 0, kMiddle - 3},
};

}  // namespace

std::span<const SceneSegment> time_axis_lines() {
  return kTimeAxis;
}

int16_t bar_colour(const ChartBar& bar) {
  if (bar.row == 0) return kFullRecordColour;
  int16_t colour = kFirstRowColour;
  // A k of 8 matches no test and keeps kFirstRowColour, while 16 ends as LIGHTRED.
  for (const RowColourTest& test : kRowColourTests) {
    if (bar.k == test.k) colour = test.colour;
  }
  return colour;
}

std::vector<SceneBar> scene_bars(const float* u, float scale, Amplitudes* kept) {
  std::vector<SceneBar> bars;
  bars.reserve(bar_layout().size());
  chart_bars(
      u, scale,
      [&bars](const ChartBar& bar) {
        // The reference is used only within this call, so later growth of bars cannot leave it
        // dangling.
        SceneBar& drawn = bars.emplace_back(SceneBar{bar, bar_colour(bar), {}});
        float x[kBarCorners], y[kBarCorners], z[kBarCorners];
        bar_corners(bar.x0, bar.y0, bar.width_x, bar.width_y, bar.hight, x, y, z);
        for (int c = 0; c < kBarCorners; ++c) drawn.corners[c] = {x[c], y[c], z[c]};
      },
      kept);
  return bars;
}

ChartScene chart_scene(const State& s) {
  return chart_scene(&s.U[0], s.E_masshtab);
}

ChartScene chart_scene(const float* u, float scale) {
  ChartScene scene;
  scene.lines = {{SceneRole::kAxis, axis_lines()},
                 {SceneRole::kArrowhead, axis_arrowheads()},
                 {SceneRole::kBox, box_edges()},
                 {SceneRole::kLetter, letter_lines('x')},
                 {SceneRole::kLetter, letter_lines('y')},
                 {SceneRole::kLetter, letter_lines('z')},
                 {SceneRole::kTimeAxis, time_axis_lines().first(1)},
                 {SceneRole::kTimeArrowhead, time_axis_lines().subspan(1)}};

  scene.bars = scene_bars(u, scale);

  // Needed before the loop, since every point's offset is taken against it.
  scene.largest_magnitude = largest_magnitude(u);
  scene.trace.reserve(N_max);
  for (int i = 0; i < N_max; ++i) {
    const long double z = kTraceMiddle + trace_offset(u[i], scene.largest_magnitude);
    scene.trace.push_back(
        {static_cast<float>(trace_x(i)), 0.0f, static_cast<float>(z)});
  }
  return scene;
}
