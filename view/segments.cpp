/*
 * Projects and draws each segment of a table in turn.
 */
#include "view/segments.h"

#include "view/projection.h"

void draw_segments(std::span<const SceneSegment> segments) {
  for (const SceneSegment& s : segments) line_3d(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2);
}
