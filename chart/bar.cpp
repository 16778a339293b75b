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

namespace {

enum Corner { kNear, kAlongX, kAlongY, kFar };

// The ends of an outline's four lines, in the order the picture depends on.
void outline_ends(const ScreenPoint* o, ScreenPoint* ends) {
  const Corner order[8] = {kNear, kAlongX, kNear, kAlongY, kAlongX, kFar, kAlongY, kFar};
  for (int n = 0; n < 8; ++n) ends[n] = o[order[n]];
}

}  // namespace

void draw_bar(const ScreenPoint* corners) {
  const ScreenPoint* top = corners;
  const ScreenPoint* floor = corners + 4;
  ScreenPoint ends[16];
  outline_ends(top, ends);
  lines_between(ends, 4);
  setcolor(DARKGRAY);
  // The floor's outline, then the vertical edges, all in grey.
  outline_ends(floor, ends);
  const Corner edges[4] = {kNear, kAlongY, kAlongX, kFar};
  for (int n = 0; n < 4; ++n) {
    ends[8 + 2 * n] = top[edges[n]];
    ends[9 + 2 * n] = floor[edges[n]];
  }
  lines_between(ends, 8);
}
