#pragma once
// The chart as one description, in scene units: the frame's and the time axis's lines by
// their role, the 64 bars with their amplitude in volts, their height at the scale, their
// colour and their corners, and every sample's point of the trace, unrounded. The window
// draws its lines and bars from these very tables; its trace it draws from points it keeps
// projected between redraws (building the unrounded points afresh would cost the redraw),
// truncating the same trace_offset. A report's figure draws the whole scene. The view turns
// both alike.

#include <cstdint>
#include <span>
#include <vector>

#include "chart/bar.h"
#include "chart/bars.h"
#include "screen/graphics.h"
#include "view/segments.h"

enum class SceneRole { kAxis, kArrowhead, kBox, kLetter, kTimeAxis, kTimeArrowhead };

struct RoleSegments {
  SceneRole role;
  std::span<const SceneSegment> segments;
};

struct ScenePoint {
  float x, y, z;
};

struct SceneBar {
  ChartBar bar;                       // volts, I and hight at the scale of the moment
  int16_t colour;                     // the top's colour in the window
  ScenePoint corners[kBarCorners];    // as bar_corners gives them; kBarEdge joins them
};

struct ChartScene {
  std::vector<RoleSegments> lines;  // in the window's drawing order
  std::vector<SceneBar> bars;       // in drawing order, the full-record bar first
  std::vector<ScenePoint> trace;    // one point for each sample, in the plane y = 0
  float largest_magnitude;          // of the record, in volts: the trace's scale
};

// The scene of the record u (N_max samples) at the bar scale `scale`.
ChartScene chart_scene(const float* u, float scale);
// Its bars alone; with `kept`, through the amplitudes it keeps of its last record.
std::vector<SceneBar> scene_bars(const float* u, float scale, Amplitudes* kept = nullptr);
// The scene of the record shown, s.U, at s.E_masshtab.
ChartScene chart_scene(const State& s);

// The time axis at mid-height in the front plane, then its arrowhead.
std::span<const SceneSegment> time_axis_lines();

// A bar's top colour in the window: white for the full-record bar; for a row, the first
// colour unless one of the tests matches its harmonic, the last match standing (rows may
// share a colour). The window selects the colours test by test, as the tests read.
inline constexpr int16_t kFullRecordColour = WHITE;
inline constexpr int16_t kFirstRowColour = CYAN;
struct RowColourTest {
  int16_t k, colour;
};
inline constexpr RowColourTest kRowColourTests[] = {
    {1, LIGHTGREEN}, {2, LIGHTGREEN}, {4, CYAN},      {16, LIGHTRED},
    {32, LIGHTBLUE}, {64, LIGHTRED},  {128, LIGHTRED},
};
int16_t bar_colour(const ChartBar& bar);
