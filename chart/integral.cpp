#include "chart/integral.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/state.h"

namespace {

// The cosine and sine of every sample's angle for one harmonic. The angles depend on
// nothing but k and the sample index, so each harmonic's table is made once.
struct Angles {
  std::vector<double> cos, sin;
};

const Angles& angles_of(int16_t k) {
  static std::map<int16_t, Angles> tables;
  auto [entry, made] = tables.try_emplace(k);
  if (made) {
    Angles& table = entry->second;
    table.cos.resize(N_max);
    table.sin.resize(N_max);
    for (int16_t i = 0; i < N_max; ++i) {
      const auto x = static_cast<double>(static_cast<float>(k * 2.0L * pi * i / N_max));
      table.cos[i] = std::cos(x);
      table.sin[i] = std::sin(x);
    }
  }
  return entry->second;
}

}  // namespace

namespace {

// Up to this many windows' sums run side by side: their chains of roundings are
// independent, so they overlap instead of waiting on each other.
constexpr int side_by_side = 4;

long double amplitude(double I_cos, double I_sin, int16_t length) {
  I_cos = static_cast<double>(2.0L * I_cos / length);
  I_sin = static_cast<double>(2.0L * I_sin / length);
  const double I = std::sqrt(static_cast<double>(static_cast<long double>(I_cos) * I_cos +
                                                 static_cast<long double>(I_sin) * I_sin));
  return E_masshtab * static_cast<long double>(I);
}

}  // namespace

void integrals(const Window* windows, int16_t length, int count, long double* out) {
  for (int first = 0; first < count; first += side_by_side) {
    const int n = std::min(side_by_side, count - first);
    const Window* group = windows + first;
    const Angles* angles[side_by_side];
    for (int w = 0; w < n; ++w) angles[w] = &angles_of(group[w].k);
    // Each sum is rounded to a double after every term, exactly as a pass of its own would.
    double I_cos[side_by_side] = {};
    double I_sin[side_by_side] = {};
    for (int16_t j = 0; j < length; ++j) {
      for (int w = 0; w < n; ++w) {
        const auto i = static_cast<int16_t>(group[w].N1 + j);
        const long double u = U[i];
        I_cos[w] = static_cast<double>(I_cos[w] + u * angles[w]->cos[i]);
        I_sin[w] = static_cast<double>(I_sin[w] + u * angles[w]->sin[i]);
      }
    }
    for (int w = 0; w < n; ++w) out[first + w] = amplitude(I_cos[w], I_sin[w], length);
  }
}

long double integral(int16_t N1, int16_t N2, int16_t k) {
  const Window window{N1, k};
  long double result;
  integrals(&window, static_cast<int16_t>(N2 - N1), 1, &result);
  return result;
}
