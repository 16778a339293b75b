/*
 * Passes stored scene lines to the projecting line routine; an empty span draws nothing.
 */
#include "view/segments.h"

#include "view/projection.h"

void draw_segments(ScreenState& s, std::span<const SceneSegment> segments) {
  for (const SceneSegment& g : segments) line_3d(s, g.x1, g.y1, g.z1, g.x2, g.y2, g.z2);
}
