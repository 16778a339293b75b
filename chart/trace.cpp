#include "chart/trace.h"

#include <array>
#include <cmath>
#include <cstring>

#include "chart/chart_state.h"
#include "chart/fast_paths.h"
#include "screen/graphics.h"
#include "state/numeric.h"
#include "state/state.h"
#include "view/projection.h"

namespace {

constexpr int16_t kMidHeight = kTraceMiddle;

// trace_offset, truncated.
int16_t exact_height(float u, float U_max) {
  return trunc16(trace_offset(u, U_max));
}

}  // namespace

// The largest of a set does not depend on the order it is looked at in, so four samples
// are looked at side by side; no sample is ever NaN.
float largest_magnitude(const float* u) {
  using Four = float __attribute__((vector_size(16)));
  Four largest = {};
  for (int i = 0; i < N_max; i += 4) {
    Four samples;
    __builtin_memcpy(&samples, u + i, sizeof samples);
    const Four magnitude = samples < 0 ? -samples : samples;
    largest = largest < magnitude ? magnitude : largest;
  }
  float U_max = 0.0f;
  for (int lane = 0; lane < 4; ++lane) U_max = U_max < largest[lane] ? largest[lane] : U_max;
  return U_max;
}

namespace {

// The fast path's heights: a double estimate of its own for each sample, u times
// z_max / U_max / 2, which is off the extended quotient by less than 1e-13 (two roundings
// of 2^-53 on a value of at most z_max / 2). The first pass has no branch, so the compiler
// takes several samples side by side: it sets each height from its estimate where
// estimate_truncates_exactly or, where not, marks it by putting it far below the floor. The
// second pass forms the exact quotient for the marked samples alone: few, if any, and none
// of the zero samples that are all of a quiet channel's record.
void heights_from_estimates(const float* u, float U_max, int16_t* z) {
  const double per_volt = z_max / double{U_max} / 2.0;
  constexpr double marked = -4.0 * z_max;
  for (int i = 0; i < N_max; ++i) {
    const double estimate = u[i] * per_volt;
    const double mark = estimate_truncates_exactly(estimate) ? 0.0 : marked;
    z[i] = static_cast<int16_t>(static_cast<int32_t>(estimate) + kMidHeight + mark);
  }
  // Eight heights at a time are looked at for a mark, the sign bit of any of them.
  for (int i = 0; i < N_max; i += 8) {
    uint64_t signs[2];
    std::memcpy(signs, z + i, sizeof signs);
    if (((signs[0] | signs[1]) & 0x8000'8000'8000'8000) == 0) continue;
    for (int j = i; j < i + 8; ++j) {
      if (z[j] < 0) z[j] = static_cast<int16_t>(exact_height(u[j], U_max) + kMidHeight);
    }
  }
}

// In passes: every height, then every point's projection.
void project_trace(const State& s, const float* u, std::array<ScreenPoint, N_max>& points) {
  std::array<int16_t, N_max> z;
  if constexpr (kFastPaths) {
    trace_heights(u, z.data());
  } else {
    trace_heights_plain(u, z.data());
  }
  static const std::array<int16_t, N_max> xs = [] {
    std::array<int16_t, N_max> x;
    for (int16_t i = 0; i < N_max; ++i) x[i] = static_cast<int16_t>(trace_x(i));
    return x;
  }();
  project_xz_lattice(s, xs.data(), z.data(), N_max, x_max, z_max, points.data());
}

}  // namespace

void trace_heights(const float* u, int16_t* z) {
  const float U_max = largest_magnitude(u);
  // An all-zero record has no scale: its trace lies flat on the time axis.
  if (U_max == 0.0f) {
    for (int i = 0; i < N_max; ++i) z[i] = kMidHeight;
    return;
  }
  heights_from_estimates(u, U_max, z);
}

void trace_heights_plain(const float* u, int16_t* z) {
  float U_max = 0.0f;
  for (int i = 0; i < N_max; ++i) {
    if (U_max < std::fabs(u[i])) U_max = std::fabs(u[i]);
  }
  for (int i = 0; i < N_max; ++i) {
    z[i] = static_cast<int16_t>((U_max == 0.0f ? 0 : exact_height(u[i], U_max)) + kMidHeight);
  }
}

// Each point ends one line and starts the next.
TracePoints::View TracePoints::view_of(const State& s) {
  View v{};
  std::memcpy(v.ksi, s.ksi, sizeof v.ksi);
  std::memcpy(v.eta, s.eta, sizeof v.eta);
  v.x_center = s.x_center;
  v.y_center = s.y_center;
  return v;
}

const ScreenPoint* TracePoints::of(const State& s, const float* u) {
  const View now = view_of(s);
  if (!kFastPaths || !valid_ || std::memcmp(u, record_.data(), sizeof record_) != 0 ||
      std::memcmp(&now, &view_, sizeof now) != 0) {
    project_trace(s, u, points_);
    std::memcpy(record_.data(), u, sizeof record_);
    view_ = now;
    valid_ = true;
  }
  return points_.data();
}

void trace(ChartState& s) {
  const ScreenPoint* through = s.trace_points.of(s, &s.U[0]);
  setcolor(s, YELLOW);
  lines_through(s, through, N_max);
}
