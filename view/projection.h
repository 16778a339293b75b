#pragma once
// The parallel projection of scene points onto the screen through the basis ksi, eta.

#include <cstdint>

// Scales ksi and eta to unit length, once at start-up.
void norm_ksi_eta();
// Dot product of two 3-vectors, in extended precision, unrounded.
long double scal(const float* vector1, const float* vector2);
// The two screen components of a scene point: along ksi, along eta.
void get_q(const float* vector_3d, float* vector_2d);
// One segment of the scene, drawn as one line in the current colour.
void line_3d(float x1, float y1, float z1, float x2, float y2, float z2);

// Where a scene point lands on the screen, truncated toward zero: what line_3d draws
// between. Lines that share end points can project each point once.
struct ScreenPoint {
  int16_t x, y;
};
ScreenPoint project(float x, float y, float z);
// The centre plus a projected component, formed in extended precision and truncated.
int16_t screen_coordinate(int16_t center, float q);
void line_between(ScreenPoint from, ScreenPoint to);
// project() for each of count points (x[i], y[i], z[i]), several side by side; the same
// points, bit for bit.
void project_all(const float* x, const float* y, const float* z, int count, ScreenPoint* out);
