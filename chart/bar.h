#pragma once
// The wire-frame bars of the chart, drawn in two steps so that many bars can be projected
// together: their corners first, then each bar's lines between its projected corners.

#include "view/projection.h"

// A bar's eight corners: the top's near corner, along x, along y and far corner, then the
// floor's in the same order (named in bar_corner).
inline constexpr int kBarCorners = 8;
void bar_corners(float x0, float y0, float width_x, float width_y, float hight, float* x, float* y,
                 float* z);

// The bar's twelve lines as pairs of its corners, in the order the window draws them: the
// top's outline (the first kBarTopEdges, in the row's colour), then the floor's and the
// four uprights from the top down, in grey.
inline constexpr int kBarEdges = 12;
inline constexpr int kBarTopEdges = 4;
namespace bar_corner {
enum : int { kNear, kAlongX, kAlongY, kFar, kFloor };
}
inline constexpr int kBarEdge[kBarEdges][2] = {
    {bar_corner::kNear, bar_corner::kAlongX},
    {bar_corner::kNear, bar_corner::kAlongY},
    {bar_corner::kAlongX, bar_corner::kFar},
    {bar_corner::kAlongY, bar_corner::kFar},
    {bar_corner::kFloor + bar_corner::kNear, bar_corner::kFloor + bar_corner::kAlongX},
    {bar_corner::kFloor + bar_corner::kNear, bar_corner::kFloor + bar_corner::kAlongY},
    {bar_corner::kFloor + bar_corner::kAlongX, bar_corner::kFloor + bar_corner::kFar},
    {bar_corner::kFloor + bar_corner::kAlongY, bar_corner::kFloor + bar_corner::kFar},
    {bar_corner::kNear, bar_corner::kFloor + bar_corner::kNear},
    {bar_corner::kAlongY, bar_corner::kFloor + bar_corner::kAlongY},
    {bar_corner::kAlongX, bar_corner::kFloor + bar_corner::kAlongX},
    {bar_corner::kFar, bar_corner::kFloor + bar_corner::kFar},
};

// The bar's twelve lines between its projected corners: the top in the caller's colour, the
// floor and the uprights in dark grey (the colour left set on return).
void draw_bar(ScreenState& s, const ScreenPoint* corners);
