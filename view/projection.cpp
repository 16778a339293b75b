#include "view/projection.h"

#include <cmath>
#include <vector>

#include "screen/graphics.h"
#include "state/numeric.h"
#include "state/state.h"
#include "view/fast_paths.h"

namespace {

float length(const float* v) {
  const long double sum =
      (static_cast<long double>(v[0]) * v[0] + static_cast<long double>(v[1]) * v[1]) +
      static_cast<long double>(v[2]) * v[2];
  return static_cast<float>(std::sqrt(static_cast<double>(sum)));
}

}  // namespace

void norm_ksi_eta(State& s) {
  const float l_ksi = length(s.ksi);
  const float l_eta = length(s.eta);
  for (int i = 0; i < 3; ++i) {
    s.ksi[i] = static_cast<float>(static_cast<long double>(s.ksi[i]) / l_ksi);
    s.eta[i] = static_cast<float>(static_cast<long double>(s.eta[i]) / l_eta);
  }
}

long double scal(const float* vector1, const float* vector2) {
  return (static_cast<long double>(vector1[1]) * vector2[1] +
          static_cast<long double>(vector1[0]) * vector2[0]) +
         static_cast<long double>(vector1[2]) * vector2[2];
}

namespace {

// scal rounded to a float. The products of two floats are exact as doubles, so the double
// sum is off the extended one by far less than `slack`; when nothing that rounding to a
// float could turn on lies that near, its float is the extended sum's float, found without
// the x87 unit. Otherwise the extended sum is formed.
float scal_as_float(const float* v, const float* b) {
  if constexpr (!kFastPaths) return static_cast<float>(scal(v, b));
  const double p1 = double{v[1]} * b[1];
  const double p0 = double{v[0]} * b[0];
  const double p2 = double{v[2]} * b[2];
  const double sum = (p1 + p0) + p2;
  const double slack = 0x1p-50 * (std::fabs(p1) + std::fabs(p0) + std::fabs(p2));
  const auto rounded = static_cast<float>(sum);
  if (static_cast<float>(sum - slack) == rounded && static_cast<float>(sum + slack) == rounded) {
    return rounded;
  }
  return static_cast<float>(scal(v, b));
}

}  // namespace

void get_q(const State& s, const float* vector_3d, float* vector_2d) {
  vector_2d[0] = scal_as_float(vector_3d, s.ksi);
  vector_2d[1] = scal_as_float(vector_3d, s.eta);
}

int16_t screen_coordinate(int16_t center, float q) {
  if constexpr (!kFastPaths) return trunc16(static_cast<long double>(center) + q);
  // For 2^-14 <= |q| < 2^15 the sum needs at most 53 bits, so the double sum is the exact
  // extended one, and its conversion truncates with no x87 rounding-mode switch.
  const float magnitude = std::fabs(q);
  if (magnitude >= 0x1p-14f && magnitude < 0x1p15f) {
    const double sum = center + double{q};
    if (sum >= INT16_MAX) return INT16_MAX;
    if (sum <= INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(sum);
  }
  return trunc16(static_cast<long double>(center) + q);
}

ScreenPoint project(const State& s, float x, float y, float z) {
  const float q_3d[3] = {x, y, z};
  float q[2];
  get_q(s, q_3d, q);
  return {screen_coordinate(s.x_center, q[0]), screen_coordinate(s.y_center, q[1])};
}

void line_between(ScreenState& s, ScreenPoint from, ScreenPoint to) {
  line(s, from.x, from.y, to.x, to.y);
}

void line_3d(ScreenState& s, float x1, float y1, float z1, float x2, float y2, float z2) {
  line_between(s, project(s, x1, y1, z1), project(s, x2, y2, z2));
}

namespace {

// Two points side by side (what SSE2 holds): the dot products in doubles where they are
// provably exact, and the screen coordinates where the double sum is exact. A lane that
// fails a check is projected alone, as project does.
using Doubles = double __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(8)));
using Ints = int32_t __attribute__((vector_size(8)));
using Masks = int64_t __attribute__((vector_size(16)));
constexpr int kLanes = 2;

Doubles magnitude(Doubles v) {
  return v < 0 ? -v : v;
}

// a + b rounded to a double, and whether that is the exact sum (Knuth's two-sum: its
// error term is zero).
Doubles exact_sum(Doubles a, Doubles b, Masks* exact) {
  const Doubles sum = a + b;
  const Doubles b_part = sum - a;
  const Doubles error = (a - (sum - b_part)) + (b - b_part);
  *exact &= error == 0;
  return sum;
}

// The products of floats are exact as doubles; where both sums are exact as well, the
// extended sum is that very number and its float is the double's float.
Floats component(Doubles x, Doubles y, Doubles z, const float* b, Masks* exact) {
  const Doubles p0 = x * double{b[0]};
  const Doubles p1 = y * double{b[1]};
  const Doubles p2 = z * double{b[2]};
  return __builtin_convertvector(exact_sum(exact_sum(p1, p0, exact), p2, exact), Floats);
}

// screen_coordinate's fast path: 2^-14 <= |q| < 2^15 and a sum inside the 16-bit range.
Ints coordinate(int16_t center, Floats q, Masks* exact) {
  const Doubles wide = __builtin_convertvector(q, Doubles);
  const Doubles size = magnitude(wide);
  const Doubles sum = center + wide;
  const Masks fits = (size >= 0x1p-14) & (size < 0x1p15) & (sum < INT16_MAX) & (sum > INT16_MIN);
  *exact &= fits;
  // Lanes that do not fit are never used, and are not converted either.
  return __builtin_convertvector(fits ? sum : Doubles{}, Ints);
}

}  // namespace

void project_all(const State& s, const float* x, const float* y, const float* z, int count,
                 ScreenPoint* out) {
  if constexpr (!kFastPaths) {
    for (int i = 0; i < count; ++i) out[i] = project(s, x[i], y[i], z[i]);
    return;
  }
  // Lanes that fail a check are left for the end, so the side-by-side loop never branches
  // into the extended-precision path.
  int alone[kLanes * 64];
  int pending = 0;
  auto project_pending = [&] {
    for (int n = 0; n < pending; ++n)
      out[alone[n]] = project(s, x[alone[n]], y[alone[n]], z[alone[n]]);
    pending = 0;
  };
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    Floats fx, fy, fz;
    __builtin_memcpy(&fx, x + i, sizeof fx);
    __builtin_memcpy(&fy, y + i, sizeof fy);
    __builtin_memcpy(&fz, z + i, sizeof fz);
    const Doubles dx = __builtin_convertvector(fx, Doubles);
    const Doubles dy = __builtin_convertvector(fy, Doubles);
    const Doubles dz = __builtin_convertvector(fz, Doubles);
    Masks exact = {-1, -1};
    const Floats q0 = component(dx, dy, dz, s.ksi, &exact);
    const Floats q1 = component(dx, dy, dz, s.eta, &exact);
    const Ints sx = coordinate(s.x_center, q0, &exact);
    const Ints sy = coordinate(s.y_center, q1, &exact);
    for (int lane = 0; lane < kLanes; ++lane) {
      out[i + lane] = {static_cast<int16_t>(sx[lane]), static_cast<int16_t>(sy[lane])};
      alone[pending] = i + lane;
      pending += exact[lane] == 0 ? 1 : 0;
    }
    if (pending > kLanes * 63) project_pending();
  }
  project_pending();
  for (; i < count; ++i) out[i] = project(s, x[i], y[i], z[i]);
}

// A whole number below 2^15 times a float is exact as a double. Both terms are whole
// multiples of the smaller last place of b[0] and b[2]; from 2^-14 on that is 2^-37 or
// more, and sums below 2^14 are then exact in 53 bits, as is the centre plus the float of
// one. Then the double sum is the extended one, and its truncation is screen_coordinate's.
bool lattice_sums_exact(const float* b, int16_t x_range, int16_t z_range, int16_t center) {
  const auto coarse = [](float c) { return c == 0.0f || std::fabs(c) >= 0x1p-14f; };
  const double largest =
      (x_range * std::fabs(double{b[0]}) + z_range * std::fabs(double{b[2]})) * (1 + 0x1p-20);
  return coarse(b[0]) && coarse(b[2]) && largest < 0x1p14 &&
         std::abs(center) + largest + 1 < INT16_MAX;
}

void project_xz_lattice_plain(const State& s, const int16_t* x, const int16_t* z, int count,
                              ScreenPoint* out) {
  for (int i = 0; i < count; ++i) out[i] = project(s, x[i], 0, z[i]);
}

void project_xz_lattice(const State& s, const int16_t* x, const int16_t* z, int count,
                        int16_t x_range, int16_t z_range, ScreenPoint* out) {
  // With y = 0 a dot product is x * b[0] + z * b[2]: the y term is a zero, which changes no
  // sum but perhaps its sign, and a zero of either sign lands on the centre.
  if (!kFastPaths || x_range < 0 || z_range < 0 ||
      !lattice_sums_exact(s.ksi, x_range, z_range, s.x_center) ||
      !lattice_sums_exact(s.eta, x_range, z_range, s.y_center)) {
    project_xz_lattice_plain(s, x, z, count, out);
    return;
  }
  // Each x and each z adds a fixed product to both dot products, ksi's and eta's side by
  // side; a point's pair of sums is then one addition, rounded to floats and truncated in
  // one step each.
  std::vector<Doubles> of_x(x_range + 1), of_z(z_range + 1);
  const Doubles b_x = {s.ksi[0], s.eta[0]}, b_z = {s.ksi[2], s.eta[2]};
  for (int v = 0; v <= x_range; ++v) of_x[v] = v * b_x;
  for (int v = 0; v <= z_range; ++v) of_z[v] = v * b_z;
  const Doubles center = {static_cast<double>(s.x_center), static_cast<double>(s.y_center)};
  for (int i = 0; i < count; ++i) {
    // A point outside the ranges has no terms looked up, and no proof: it goes alone.
    const bool inside =
        static_cast<uint16_t>(x[i]) <= x_range && static_cast<uint16_t>(z[i]) <= z_range;
    if (!inside) [[unlikely]] {
      out[i] = project(s, x[i], 0, z[i]);
      continue;
    }
    const Floats q = __builtin_convertvector(of_x[x[i]] + of_z[z[i]], Floats);
    const Ints p = __builtin_convertvector(center + __builtin_convertvector(q, Doubles), Ints);
    out[i] = {static_cast<int16_t>(p[0]), static_cast<int16_t>(p[1])};
  }
}
