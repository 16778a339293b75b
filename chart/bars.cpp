#include "chart/bars.h"

#include "app/numeric.h"
#include "app/state.h"
#include "chart/integral.h"

namespace {

int16_t bar_height(double I) { return trunc16(I / 5.0L); }

// The windows of one row; windows are never shorter than 80 samples.
struct RowWindows {
  static constexpr int most = N_max / 80 + 1;
  int count = 0;
  int16_t N1[most], N2[most], x0[most];
  long double I[most];

  void add(int16_t first, int16_t end, int16_t corner) {
    N1[count] = first;
    N2[count] = end;
    x0[count] = corner;
    ++count;
  }

  // All of a row's windows have one length, so their sums can run side by side.
  const long double* amplitudes(int16_t k) {
    bool one_length = count > 0;
    for (int w = 1; w < count; ++w) one_length = one_length && N2[w] - N1[w] == N2[0] - N1[0];
    if (one_length) {
      integrals(k, N1, static_cast<int16_t>(N2[0] - N1[0]), count, I);
    } else {
      for (int w = 0; w < count; ++w) I[w] = integral(N1[w], N2[w], k);
    }
    return I;
  }
};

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
    RowWindows windows;
    for (float n = 0.0f; static_cast<long double>(n) + delta_N - 1 < N_max;
         n = static_cast<float>(static_cast<long double>(n) + delta_N)) {
      windows.add(trunc16(n), trunc16(static_cast<long double>(n) + delta_N),
                  trunc16(x_max * (static_cast<long double>(n) / N_max)));
    }
    const auto* amplitudes = windows.amplitudes(k);
    for (int w = 0; w < windows.count; ++w) {
      const auto I = static_cast<double>(amplitudes[w]);
      visit({row, k, windows.N1[w], windows.N2[w], I, windows.x0[w], y0, width_x, width_y,
             bar_height(I)});
    }
    delta_N = static_cast<float>(delta_N / 2.0L);
    y0 = trunc16(static_cast<long double>(y0) + width_y);
    k = static_cast<int16_t>(2 * k);
    ++row;
    width_x = static_cast<float>(x_max * (static_cast<long double>(delta_N) / N_max));
  }
}
