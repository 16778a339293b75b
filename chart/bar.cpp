#include "chart/bar.h"

#include "screen/graphics.h"
#include "view/projection.h"

namespace {

// The four corners of one outline, each projected once.
struct Outline {
  ScreenPoint near, along_x, along_y, far;
};

Outline outline_at(float x0, float y0, float x1, float y1, float z) {
  return {project(x0, y0, z), project(x1, y0, z), project(x0, y1, z), project(x1, y1, z)};
}

// In the corner order the picture depends on.
void draw(const Outline& o) {
  line_between(o.near, o.along_x);
  line_between(o.near, o.along_y);
  line_between(o.along_x, o.far);
  line_between(o.along_y, o.far);
}

}  // namespace

void plot_bar(float x0, float y0, float width_x, float width_y, float hight) {
  const float x1 = x0 + width_x;
  const float y1 = y0 + width_y;
  const Outline top = outline_at(x0, y0, x1, y1, hight);
  const Outline floor = outline_at(x0, y0, x1, y1, 0);
  draw(top);
  setcolor(DARKGRAY);
  draw(floor);
  line_between(top.near, floor.near);
  line_between(top.along_y, floor.along_y);
  line_between(top.along_x, floor.along_x);
  line_between(top.far, floor.far);
}
