#include "chart/bar.h"

#include "screen/graphics.h"
#include "view/projection.h"

namespace {

// One outline of the bar at height z, in the corner order the picture depends on.
void outline(float x0, float y0, float x1, float y1, float z) {
  line_3d(x0, y0, z, x1, y0, z);
  line_3d(x0, y0, z, x0, y1, z);
  line_3d(x1, y0, z, x1, y1, z);
  line_3d(x0, y1, z, x1, y1, z);
}

}  // namespace

void plot_bar(float x0, float y0, float width_x, float width_y, float hight) {
  const float x1 = x0 + width_x;
  const float y1 = y0 + width_y;
  outline(x0, y0, x1, y1, hight);
  setcolor(DARKGRAY);
  outline(x0, y0, x1, y1, 0);
  line_3d(x0, y0, hight, x0, y0, 0);
  line_3d(x0, y1, hight, x0, y1, 0);
  line_3d(x1, y0, hight, x1, y0, 0);
  line_3d(x1, y1, hight, x1, y1, 0);
}
