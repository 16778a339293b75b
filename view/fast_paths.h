#pragma once
// The projection's fast paths, each beside its plain twin. kFastPaths says which of the two
// the program draws with (the build option CAMVIEW_PLAIN_PATHS turns the fast ones off); a
// fast path is taken only where its precondition, tested in the code, holds, and then gives
// exactly the screen points its twin gives. The tests draw every golden picture both ways.
//
// - The lattice projection (project_xz_lattice): a trace point lies on the plane y = 0 at
//   whole x and z, so its dot products are two looked-up products per coordinate, added in
//   doubles, where lattice_sums_exact shows every such sum to be the extended one and the
//   point's coordinates lie inside the looked-up ranges. Plain twin:
//   project_xz_lattice_plain, project() one point at a time.
// - Points side by side (project_all): two at a time in SSE2, in doubles where a two-sum
//   shows no error, a lane that fails alone through project(). Plain twin: project() one
//   point at a time.
// - A dot product and a screen coordinate in doubles (inside project): where the double sum
//   provably rounds or truncates as the extended one does. Plain twin: scal and trunc16 in
//   extended precision.

#include <cstdint>

#include "path_choice.h"
#include "screen/graphics.h"

// Whether one screen coordinate, through the basis b and the centre, of every point of the
// lattice 0 <= x <= x_range, y = 0, 0 <= z <= z_range is its double sum, truncated: the
// lattice projection's precondition for a view.
bool lattice_sums_exact(const float* b, int16_t x_range, int16_t z_range, int16_t center);

// project(x[i], 0, z[i]) for each of count points, one at a time.
void project_xz_lattice_plain(const State& s, const int16_t* x, const int16_t* z, int count,
                              ScreenPoint* out);
