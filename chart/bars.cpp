#include "chart/bars.h"

#include "app/numeric.h"
#include "app/state.h"
#include "chart/integral.h"

namespace {

int16_t bar_height(double I) { return trunc16(I / 5.0L); }

}  // namespace

void for_each_bar(const std::function<void(const ChartBar&)>& visit) {
  float delta_N = N_max;
  const float width_y = 40.0f;
  float width_x = x_max;

  const auto whole = static_cast<double>(integral(0, N_max, 0));
  visit({0, 0, 0, N_max, whole, 0, 0, width_x, width_y, bar_height(whole)});

  int16_t row = 1;
  int16_t k = 1;
  int16_t y0 = trunc16(width_y);
  while (delta_N >= 80.0f) {
    float n = 0.0f;
    while (static_cast<long double>(n) + delta_N - 1 < N_max) {
      const int16_t N1 = trunc16(n);
      const int16_t N2 = trunc16(static_cast<long double>(n) + delta_N);
      const auto I = static_cast<double>(integral(N1, N2, k));
      const int16_t x0 = trunc16(x_max * (static_cast<long double>(n) / N_max));
      visit({row, k, N1, N2, I, x0, y0, width_x, width_y, bar_height(I)});
      n = static_cast<float>(static_cast<long double>(n) + delta_N);
    }
    delta_N = static_cast<float>(delta_N / 2.0L);
    y0 = trunc16(static_cast<long double>(y0) + width_y);
    k = static_cast<int16_t>(2 * k);
    ++row;
    width_x = static_cast<float>(x_max * (static_cast<long double>(delta_N) / N_max));
  }
}
