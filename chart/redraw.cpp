/*
 * Clears and draws the frame first, then the chart over it.
 */
#include "chart/redraw.h"

#include "chart/plot.h"
#include "view/frame.h"

void redraw() {
  clear_and_grid();
  plot();
}
