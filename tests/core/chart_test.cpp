// The chart of the start-up signal: its 64 amplitudes and heights, and the trace points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/test_signal.h"
#include "chart/bars.h"
#include "chart/integral.h"
#include "chart/plot.h"
#include "plain_trace.h"
#include "program_run.h"
#include "state/state.h"
#include "tests/core/test_state.h"
#include "view/projection.h"

namespace {

// Amplitude and height of each bar, left to right; a height of -1 stands for "119 or 120",
// which the last bits of the sums decide.
struct Bar {
  double amplitude;
  int height;
};

constexpr Bar zero{0, 0};
constexpr Bar full{600, -1};
constexpr double below = 0.001;

std::vector<Bar> repeat(std::vector<Bar> bars, int times) {
  std::vector<Bar> out;
  for (int t = 0; t < times; ++t) out.insert(out.end(), bars.begin(), bars.end());
  return out;
}

std::vector<Bar> join(std::initializer_list<std::vector<Bar>> parts) {
  std::vector<Bar> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(StartUpChart, AmplitudesAndHeightsOfEveryRow) {
  reset_program_state(s);
  fill_test_signal(s);
  const std::vector<std::vector<Bar>> rows = {
      {{60.84, 12}},
      {{152.79, 30}, {24.54, 4}},
      {full, zero, zero, zero},
      join({{{254.65, 50}, {254.65, 50}, full, full}, repeat({zero}, 4)}),
      join({{{210.56, 42}, {209.42, 41}, {210.56, 42}, {209.42, 41}},
            repeat({{254.66, 50}}, 4),
            repeat({full}, 4),
            repeat({zero}, 4)}),
      join({repeat({{137.56, 27}, {59.76, 11}, {58.97, 11}, {137.22, 27}}, 2),
            repeat({{211.14, 42}, {208.87, 41}}, 4), repeat({{254.69, 50}}, 8), repeat({full}, 8)}),
  };
  std::vector<ChartBar> bars;
  for_each_bar(s, [&](const ChartBar& bar) { bars.push_back(bar); });
  ASSERT_EQ(bars.size(), 64u);
  EXPECT_LT(bars[0].I, 0.00001);
  EXPECT_EQ(bars[0].hight, 0);
  size_t next = 1;
  for (size_t r = 0; r < rows.size(); ++r) {
    const int16_t k = static_cast<int16_t>(1 << r);
    ASSERT_EQ(rows[r].size(), static_cast<size_t>(k));
    for (int16_t b = 0; b < k; ++b) {
      const ChartBar& bar = bars[next++];
      const Bar& want = rows[r][b];
      EXPECT_EQ(bar.k, k);
      EXPECT_EQ(bar.N1, b * N_max / k);
      EXPECT_EQ(bar.N2, (b + 1) * N_max / k);
      EXPECT_EQ(bar.y0, 40 * (r + 1));
      EXPECT_EQ(bar.width_x, 400.0f / k);
      const double tolerance = want.amplitude == 0 || want.height == -1 ? below : 0.01;
      EXPECT_NEAR(bar.I, want.amplitude, tolerance) << "row " << r + 1 << " bar " << b;
      if (want.height == -1) {
        EXPECT_TRUE(bar.hight == 119 || bar.hight == 120) << "row " << r + 1 << " bar " << b;
      } else {
        EXPECT_EQ(bar.hight, want.height) << "row " << r + 1 << " bar " << b;
      }
    }
  }
  // Corners are truncated, widths are not.
  const int16_t row6_x0[] = {0, 12, 25, 37, 50, 62};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(bars[32 + b].x0, row6_x0[b]);
}

// Row 1's bar (60.84 at the start-up scale of 600) at other scales: the height is the
// amplitude over 5, truncated, and the amplitude is proportional to the scale.
TEST(StartUpChart, HeightsFollowTheScale) {
  reset_program_state(s);
  fill_test_signal(s);
  const struct {
    float scale;
    int height;
  } cases[] = {{150, 3}, {300, 6}, {600, 12}, {1200, 24}, {2400, 48}, {9600, 194}};
  for (const auto& c : cases) {
    s.E_masshtab = c.scale;
    std::vector<ChartBar> bars;
    for_each_bar(s, [&](const ChartBar& bar) { bars.push_back(bar); });
    ASSERT_EQ(bars.size(), 64u);
    EXPECT_EQ(bars[1].k, 1);
    EXPECT_EQ(bars[1].hight, c.height) << c.scale;
  }
  reset_program_state(s);
}

TEST(StartUpChart, ScaleKeysDoubleAndHalveExactly) {
  const struct {
    std::string keys;
    float scale;
  } cases[] = {{std::string("\0H\0H\0H", 6), 4800.0f},
               {std::string("\0P", 2), 300.0f},
               {std::string("\0H\0P", 4), 600.0f},
               {"HP", 600.0f},
               {"P", 300.0f},
               {"p", 600.0f}};
  for (const auto& c : cases) {
    ProgramRun run(c.keys);
    EXPECT_EQ(s.E_masshtab, c.scale);
  }
}

TEST(StartUpChart, ScaleStaysWithinNormalFloats) {
  ProgramRun up(std::string(200, 'H'));
  EXPECT_EQ(s.E_masshtab, 600.0f * 0x1p118f);  // 118 doublings fit, the 119th is refused
  ProgramRun down(std::string(200, 'P'));
  EXPECT_EQ(s.E_masshtab, 600.0f * 0x1p-135f);  // 135 halvings stay normal
  EXPECT_GE(s.E_masshtab, FLT_MIN);
}

}  // namespace

namespace {

// Samples that land within a hair of a whole height: the trace must truncate the exact
// extended-precision quotient, whatever shortcut it takes.
TEST(Trace, TruncatesTheExactQuotientNearWholeHeights) {
  reset_program_state(s);
  norm_ksi_eta(s);
  // With this scale these samples give exactly 15, 30 and 60 in extended precision, but a
  // double quotient falls just short of each.
  const float U_max = 0x1.000242p-1f;
  const float on_the_edge[] = {0x1.174848p-4f, 0x1.174848p-3f, 0x1.174848p-2f};
  for (int16_t i = 0; i < N_max; ++i) {
    const float exact = U_max * static_cast<float>(i % 221 - 110) / 110.0f;
    const int nudge = i / 221 % 5 - 2;  // a few floats either side of the whole height
    float u = exact;
    for (int n = 0; n < std::abs(nudge); ++n) u = std::nextafter(u, nudge > 0 ? 1.0f : -1.0f);
    s.U[i] = std::clamp(u, -U_max, U_max);
  }
  s.U[0] = U_max;
  for (int16_t i = 1; i < 200; i += 2) s.U[i] = (i % 4 == 1 ? 1 : -1) * on_the_edge[i / 2 % 3];
  // Heights worked out by hand where they matter most: the edge samples land exactly on
  // 15, 30 and 60, above or below mid-height.
  const std::vector<int16_t> heights = plain_trace_heights();
  const int16_t edge_heights[] = {15, 30, 60};
  for (int16_t i = 1; i < 200; i += 2) {
    ASSERT_EQ(heights[i], (i % 4 == 1 ? 1 : -1) * edge_heights[i / 2 % 3] + z_max / 2) << i;
  }
  EXPECT_EQ(trace_part(plot_calls()), plain_trace_lines());
}

// Heights of one, either way, where the double quotient falls short of the exact
// extended one: a small estimate is not always safe to truncate.
TEST(Trace, HeightsOfOneTakeTheExactQuotient) {
  reset_program_state(s);
  norm_ksi_eta(s);
  const float U_max = 0x1.000964p-1f;
  const float one = 0x1.29efp-8f;  // 220 * one / U_max / 2 is 1 in extended precision
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = 0.0f;
  s.U[0] = U_max;
  s.U[1] = one;
  s.U[2] = -one;
  const std::vector<int16_t> heights = plain_trace_heights();
  EXPECT_EQ(heights[1], z_max / 2 + 1);
  EXPECT_EQ(heights[2], z_max / 2 - 1);
  EXPECT_EQ(trace_part(plot_calls()), plain_trace_lines());
}

}  // namespace
