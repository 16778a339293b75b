#pragma once
// The chart as one description, in scene units, for a drawing other than the window's:
// the frame's and the time axis's lines by their role, the 64 bars with their amplitude in
// volts, their height at the scale and their corners, and every sample's point of the
// trace, unrounded. The window draws the very same facts straight from where they are
// kept (its redraw keeps its projected points between calls, which building a scene first
// would cost); the view turns both alike.

#include <cstdint>
#include <span>
#include <vector>

#include "chart/bar.h"
#include "chart/bars.h"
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

// The scene of U at E_masshtab.
ChartScene chart_scene();
