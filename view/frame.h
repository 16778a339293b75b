#pragma once

// The scene frame: banner, help text, axes with arrowheads, the box and the axis letters,
// through the current view. Leaves the colour at white.
void grid();

// The letters X, Y and Z at the axis ends, each as the segments grid draws.
void letter_x();
void letter_y();
void letter_z();
