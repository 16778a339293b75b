#pragma once
// Straight lines of the scene given once, as data, so that the window draws them and a
// report's figure can draw the very same lines in its own way.

#include <span>

#include "screen/screen_state.h"

// One line of the scene, end to end, in scene units.
struct SceneSegment {
  float x1, y1, z1;
  float x2, y2, z2;
};

// Each segment through line_3d, in order, in the current colour.
void draw_segments(ScreenState& s, std::span<const SceneSegment> segments);
