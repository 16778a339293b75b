#include "chart/bars.h"

#include <vector>

#include "app/numeric.h"
#include "app/state.h"
#include "chart/integral.h"

namespace {

int16_t bar_height(double I) {
  return trunc16(I / 5.0L);
}

// Where every bar stands and which window it measures; amplitudes and heights come later.
std::vector<ChartBar> layout() {
  std::vector<ChartBar> bars;
  float delta_N = N_max;
  const float width_y = 40.0f;
  float width_x = x_max;
  bars.push_back({0, 0, 0, N_max, 0, 0, 0, width_x, width_y, 0});

  int16_t row = 1;
  int16_t k = 1;
  int16_t y0 = trunc16(width_y);
  while (delta_N >= 80.0f) {
    for (float n = 0.0f; static_cast<long double>(n) + delta_N - 1 < N_max;
         n = static_cast<float>(static_cast<long double>(n) + delta_N)) {
      const int16_t N1 = trunc16(n);
      const int16_t N2 = trunc16(static_cast<long double>(n) + delta_N);
      const int16_t x0 = trunc16(x_max * (static_cast<long double>(n) / N_max));
      bars.push_back({row, k, N1, N2, 0, x0, y0, width_x, width_y, 0});
    }
    delta_N = static_cast<float>(delta_N / 2.0L);
    y0 = trunc16(static_cast<long double>(y0) + width_y);
    k = static_cast<int16_t>(2 * k);
    ++row;
    width_x = static_cast<float>(x_max * (static_cast<long double>(delta_N) / N_max));
  }
  return bars;
}

// Windows of one length have their sums run side by side (the full-record bar beside
// row 1, each row's windows together); every amplitude is what integral gives alone.
void measure(std::vector<ChartBar>& bars) {
  std::vector<bool> done(bars.size(), false);
  std::vector<Window> windows;
  std::vector<size_t> which;
  std::vector<long double> amplitudes;
  for (size_t first = 0; first < bars.size(); ++first) {
    if (done[first]) continue;
    const int length = bars[first].N2 - bars[first].N1;
    windows.clear();
    which.clear();
    for (size_t b = first; b < bars.size(); ++b) {
      if (done[b] || bars[b].N2 - bars[b].N1 != length) continue;
      windows.push_back({bars[b].N1, bars[b].k});
      which.push_back(b);
      done[b] = true;
    }
    amplitudes.resize(windows.size());
    integrals(windows.data(), static_cast<int16_t>(length), static_cast<int>(windows.size()),
              amplitudes.data());
    for (size_t w = 0; w < which.size(); ++w) {
      ChartBar& bar = bars[which[w]];
      bar.I = static_cast<double>(amplitudes[w]);
      bar.hight = bar_height(bar.I);
    }
  }
}

}  // namespace

void for_each_bar(const std::function<void(const ChartBar&)>& visit) {
  std::vector<ChartBar> bars = layout();
  measure(bars);
  for (const ChartBar& bar : bars) visit(bar);
}
