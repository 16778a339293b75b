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

// In the corner order the picture depends on.
void draw_outline(const ScreenPoint* o) {
  line_between(o[kNear], o[kAlongX]);
  line_between(o[kNear], o[kAlongY]);
  line_between(o[kAlongX], o[kFar]);
  line_between(o[kAlongY], o[kFar]);
}

}  // namespace

void draw_bar(const ScreenPoint* corners) {
  const ScreenPoint* top = corners;
  const ScreenPoint* floor = corners + 4;
  draw_outline(top);
  setcolor(DARKGRAY);
  draw_outline(floor);
  line_between(top[kNear], floor[kNear]);
  line_between(top[kAlongY], floor[kAlongY]);
  line_between(top[kAlongX], floor[kAlongX]);
  line_between(top[kFar], floor[kFar]);
}

void plot_bar(float x0, float y0, float width_x, float width_y, float hight) {
  float x[kBarCorners], y[kBarCorners], z[kBarCorners];
  bar_corners(x0, y0, width_x, width_y, hight, x, y, z);
  ScreenPoint corners[kBarCorners];
  project_all(x, y, z, kBarCorners, corners);
  draw_bar(corners);
}
