#include "chart/integral.h"

#include <cmath>

#include "app/state.h"

namespace {

// 2/M times the sum of U[i] * wave(angle of i) over the window, stored as a double after
// every term.
template <typename Wave>
double coefficient(int16_t N1, int16_t N2, int16_t k, Wave wave) {
  double sum = 0.0;
  for (int16_t i = N1; i < N2; ++i) {
    const auto x = static_cast<float>(k * 2.0L * pi * i / N_max);
    sum = static_cast<double>(sum + U[i] * static_cast<long double>(wave(static_cast<double>(x))));
  }
  return static_cast<double>(2.0L * sum / (N2 - N1));
}

}  // namespace

long double integral(int16_t N1, int16_t N2, int16_t k) {
  const double I_cos = coefficient(N1, N2, k, [](double x) { return std::cos(x); });
  const double I_sin = coefficient(N1, N2, k, [](double x) { return std::sin(x); });
  const double I = std::sqrt(static_cast<double>(static_cast<long double>(I_cos) * I_cos +
                                                 static_cast<long double>(I_sin) * I_sin));
  return E_masshtab * static_cast<long double>(I);
}
