#pragma once

// One wire-frame bar standing on the floor: the top in the caller's colour, the floor and
// the vertical edges in dark grey (the colour left set on return).
void plot_bar(float x0, float y0, float width_x, float width_y, float hight);
