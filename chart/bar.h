#pragma once
// The wire-frame bars of the chart, drawn in two steps so that many bars can be projected
// together: their corners first, then each bar's lines between its projected corners.

#include "view/projection.h"

// A bar's eight corners: the top's near corner, along x, along y and far corner, then the
// floor's in the same order.
inline constexpr int kBarCorners = 8;
void bar_corners(float x0, float y0, float width_x, float width_y, float hight, float* x, float* y,
                 float* z);
// The bar's twelve lines between its projected corners: the top in the caller's colour, the
// floor and the vertical edges in dark grey (the colour left set on return).
void draw_bar(const ScreenPoint* corners);
