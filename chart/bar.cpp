/*
 * Computes the eight corners of a wire-frame bar and, once they are projected, draws its twelve
 * lines; the two steps agree only through the corner order that kBarEdge indexes.
 */
#include "chart/bar.h"

#include "screen/graphics.h"

void bar_corners(float x0, float y0, float width_x, float width_y, float hight, float* x, float* y,
                 float* z) {
  const float x1 = x0 + width_x;
  const float y1 = y0 + width_y;
  const float xs[4] = {x0, x1, x0, x1};
  const float ys[4] = {y0, y0, y1, y1};
  for (int c = 0; c < 4; ++c) {
    x[c] = x[c + 4] = xs[c];
    y[c] = y[c + 4] = ys[c];
    z[c] = hight;
    z[c + 4] = 0;
  }
}

void draw_bar(ScreenState& s, const ScreenPoint* corners) {
  ScreenPoint ends[2 * kBarEdges];
  for (int n = 0; n < kBarEdges; ++n) {
    ends[2 * n] = corners[kBarEdge[n][0]];
    ends[2 * n + 1] = corners[kBarEdge[n][1]];
  }
  // These are the first eight points, drawn before setcolor so that they keep the caller's colour.
  lines_between(s, ends, kBarTopEdges);
  setcolor(s, DARKGRAY);
  lines_between(s, ends + 2 * kBarTopEdges, kBarEdges - kBarTopEdges);
}
