#include "chart/integral.h"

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

long double integral(int16_t N1, int16_t N2, int16_t k) {
  const Angles& angles = angles_of(k);
  // The cosine and the sine sum run side by side, each rounded to a double after every
  // term exactly as two separate passes would.
  double I_cos = 0.0;
  double I_sin = 0.0;
  for (int16_t i = N1; i < N2; ++i) {
    const long double u = U[i];
    I_cos = static_cast<double>(I_cos + u * angles.cos[i]);
    I_sin = static_cast<double>(I_sin + u * angles.sin[i]);
  }
  I_cos = static_cast<double>(2.0L * I_cos / (N2 - N1));
  I_sin = static_cast<double>(2.0L * I_sin / (N2 - N1));
  const double I = std::sqrt(static_cast<double>(static_cast<long double>(I_cos) * I_cos +
                                                 static_cast<long double>(I_sin) * I_sin));
  return E_masshtab * static_cast<long double>(I);
}
