/*
 * Clearing comes first, because plot draws onto the cleared frame.
 */
#include "chart/redraw.h"

#include "chart/plot.h"
#include "view/frame.h"

void redraw(ChartState& s) {
  clear_and_grid(s);
  plot(s);
}
