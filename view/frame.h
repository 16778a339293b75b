#pragma once

#include <span>

#include "view/segments.h"

// The scene frame: banner, help text, axes with arrowheads, the box and the axis letters,
// through the current view. Leaves the colour at white.
void grid(ScreenState& s);

// A fresh picture of the frame alone: the screen cleared, then grid.
void clear_and_grid(ScreenState& s);

// The program's banner at the top of the picture, in the current colour.
void banner(ScreenState& s);

// The letters X, Y and Z at the axis ends, each as the segments grid draws.
void letter_x(ScreenState& s);
void letter_y(ScreenState& s);
void letter_z(ScreenState& s);

// The frame's lines in the order grid draws them: the three axes from the origin, their
// arrowheads, the box's nine other edges, and each axis letter.
std::span<const SceneSegment> axis_lines();
std::span<const SceneSegment> axis_arrowheads();
std::span<const SceneSegment> box_edges();
std::span<const SceneSegment> letter_lines(char axis);  // 'x', 'y' or 'z'
