#pragma once
// The parallel projection of scene points onto the screen through the basis ksi, eta.

#include <cstdint>

#include "screen/graphics.h"

// Scales ksi and eta to unit length, once at start-up.
void norm_ksi_eta(State& s);
// Dot product of two 3-vectors, in extended precision, unrounded.
long double scal(const float* vector1, const float* vector2);
// The two screen components of a scene point: along ksi, along eta.
void get_q(const State& s, const float* vector_3d, float* vector_2d);
// One segment of the scene, drawn as one line in the current colour.
void line_3d(ScreenState& s, float x1, float y1, float z1, float x2, float y2, float z2);

// Where a scene point lands on the screen, truncated toward zero: what line_3d draws
// between. Lines that share end points can project each point once.
ScreenPoint project(const State& s, float x, float y, float z);
// The centre plus a projected component, formed in extended precision and truncated.
int16_t screen_coordinate(int16_t center, float q);
void line_between(ScreenState& s, ScreenPoint from, ScreenPoint to);
// project() for each of count points (x[i], y[i], z[i]), several side by side; the same
// points, bit for bit.
void project_all(const State& s, const float* x, const float* y, const float* z, int count,
                 ScreenPoint* out);
// project(x[i], 0, z[i]) for each of count points of the plane y = 0 with whole coordinates,
// the same points, bit for bit. For 0 <= x[i] <= x_range and 0 <= z[i] <= z_range each
// coordinate's contribution to the dot products is worked out once, not once a point, and
// a point's two screen coordinates are formed side by side; a point outside the ranges is
// projected alone (view/fast_paths.h).
void project_xz_lattice(const State& s, const int16_t* x, const int16_t* z, int count,
                        int16_t x_range, int16_t z_range, ScreenPoint* out);
