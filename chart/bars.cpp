/*
 * Lays out the chart's bars and works out each one's amplitude and height for a record. The layout
 * is built once from constants, as rows of windows that halve in width from row to row. The row
 * functions get rows derived from that same layout, so amplitudes and bars pair up by position
 * alone. chart_bars scales the amplitudes, sets the heights and passes each bar to a visitor.
 */
#include "chart/bars.h"

#include <array>
#include <cstring>
#include <vector>

#include "chart/chart_state.h"
#include "chart/fast_paths.h"
#include "chart/integral.h"
#include "state/numeric.h"
#include "state/state.h"

namespace {

// Where every bar stands and which window it measures; amplitudes and heights come later.
// It depends on constants alone.
std::vector<ChartBar> make_layout() {
  std::vector<ChartBar> bars;
  float delta_N = N_max;
  const float width_y = 40.0f;
  float width_x = x_max;
  // Row 0 covers the whole record with k = 0; row 1 starts again at full width with k = 1.
  bars.push_back({0, 0, 0, N_max, 0, 0, 0, 0, width_x, width_y, 0});

  int16_t row = 1;
  int16_t k = 1;
  int16_t y0 = trunc16(width_y);
  // If N_max were 1024, windows of 1024, 512, 256 and 128 would get rows, and 64 would end the
  // loop.
  while (delta_N >= 80.0f) {
    // A window whose last sample, n + delta_N - 1, would fall at N_max or beyond gets no bar.
    for (float n = 0.0f; static_cast<long double>(n) + delta_N - 1 < N_max;
         n = static_cast<float>(static_cast<long double>(n) + delta_N)) {
      const int16_t N1 = trunc16(n);
      const int16_t N2 = trunc16(static_cast<long double>(n) + delta_N);
      const int16_t x0 = trunc16(x_max * (static_cast<long double>(n) / N_max));
      bars.push_back({row, k, N1, N2, 0, 0, x0, y0, width_x, width_y, 0});
    }
    delta_N = static_cast<float>(delta_N / 2.0L);
    y0 = trunc16(static_cast<long double>(y0) + width_y);
    k = static_cast<int16_t>(2 * k);
    ++row;
    width_x = static_cast<float>(x_max * (static_cast<long double>(delta_N) / N_max));
  }
  return bars;
}

}  // namespace

const std::vector<ChartBar>& bar_layout() {
  // Built on the first call, once even if threads race for it, and the reference stays good from
  // then on.
  static const std::vector<ChartBar> bars = make_layout();
  return bars;
}

namespace {

int16_t bar_height(double I) {
  return trunc16(I / static_cast<long double>(kAmplitudePerHeight));
}

// The rows of the layout, in its order: each row's windows follow one another and tile
// the record.
std::vector<Row> rows_of(const std::vector<ChartBar>& bars) {
  std::vector<Row> rows;
  for (const ChartBar& bar : bars) {
    // Only the first window of a row starts at 0, so each row is entered once, with that window's
    // width.
    if (bar.N1 == 0) rows.push_back({bar.k, static_cast<int16_t>(bar.N2 - bar.N1)});
  }
  return rows;
}

}  // namespace

namespace {

const std::vector<Row>& layout_rows() {
  static const std::vector<Row> rows = rows_of(bar_layout());
  return rows;
}

}  // namespace

void bar_amplitudes(const float* u, double* volts) {
  const std::vector<Row>& rows = layout_rows();
  // One amplitude is written for each bar, in layout order, so volts needs room for
  // bar_layout().size() values.
  row_amplitudes(u, rows.data(), static_cast<int>(rows.size()), volts);
}

void bar_amplitudes_of(const float* const* records, int n, double* const* volts) {
  const std::vector<Row>& rows = layout_rows();
  row_amplitudes_of(records, n, rows.data(), static_cast<int>(rows.size()), volts);
}

void bar_amplitudes_of_codes(const RecordCodes* codes, int n, float* const* samples,
                             double* const* volts) {
  const std::vector<Row>& rows = layout_rows();
  row_amplitudes_of_codes(codes, n, rows.data(), static_cast<int>(rows.size()), samples, volts);
}

Amplitudes::Amplitudes() : amplitudes_(bar_layout().size()) {}

const double* Amplitudes::of(const float* record) {
  // The contents are compared, not the address, so a buffer refilled in place is noticed. valid_
  // forces the first computation, when seen_ holds no record yet.
  if (!kFastPaths || !valid_ || std::memcmp(record, seen_.data(), sizeof seen_) != 0) {
    bar_amplitudes(record, amplitudes_.data());
    std::memcpy(seen_.data(), record, sizeof seen_);
    valid_ = true;
  }
  // Points into this object: a later call with a different record overwrites the values.
  return amplitudes_.data();
}

void chart_bars(const float* u, float scale, const std::function<void(const ChartBar&)>& visit,
                Amplitudes* kept) {
  std::vector<double> fresh;
  const double* unscaled = nullptr;
  if (kept != nullptr) {
    unscaled = kept->of(u);
  } else {
    fresh.resize(bar_layout().size());
    bar_amplitudes(u, fresh.data());
    unscaled = fresh.data();
  }
  // Each bar is a copy, so the shared layout stays unchanged, and the visitor must not keep a
  // reference to it after returning.
  for (ChartBar bar : bar_layout()) {
    bar.volts = *unscaled++;
    // Scaling comes after the lookup, so kept amplitudes still serve when only the scale changes.
    bar.I = static_cast<double>(scale * static_cast<long double>(bar.volts));
    bar.hight = bar_height(bar.I);
    visit(bar);
  }
}

void for_each_bar(ChartState& s, const std::function<void(const ChartBar&)>& visit) {
  chart_bars(&s.U[0], s.E_masshtab, visit, &s.amplitudes);
}
