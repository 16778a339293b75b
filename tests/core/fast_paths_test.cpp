// The chart's fast paths against the plain computation, bit for bit: the amplitudes of all
// rows at once and kept while the record stands, the points projected side by side or
// from terms looked up.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "state/numeric.h"
#include "app/program_state.h"
#include "state/state.h"
#include "app/test_signal.h"
#include "chart/bars.h"
#include "chart/integral.h"
#include "chart/plot.h"
#include "headless/drawing_trace.h"
#include "headless/headless_screen.h"
#include "screen/drawing.h"
#include "view/projection.h"

namespace {

std::vector<ChartBar> chart_bars() {
  std::vector<ChartBar> bars;
  for_each_bar([&](const ChartBar& bar) { bars.push_back(bar); });
  return bars;
}

// Every bar as integral gives it for its window alone, at the scale of the moment.
void expect_bars_as_integral(const std::string& name) {
  const std::vector<ChartBar> bars = chart_bars();
  ASSERT_EQ(bars.size(), 64u);
  for (const ChartBar& bar : bars) {
    const auto I = static_cast<double>(integral(bar.N1, bar.N2, bar.k));
    ASSERT_EQ(bar.I, I) << name << ": row " << bar.row << " from " << bar.N1;
    ASSERT_EQ(bar.hight, trunc16(I / 5.0L)) << name << ": row " << bar.row << " from " << bar.N1;
  }
}

// Records one after the other, and scales changed under a record: the kept amplitudes
// must follow both at once.
TEST(ChartAmplitudes, EqualIntegralForEveryRecordAndScale) {
  reset_program_state();
  std::mt19937 random(2048);
  std::uniform_int_distribution<int> code(0, 65535);
  const std::vector<std::pair<std::string, std::function<float(int)>>> records = {
      {"test signal", [](int) { return 0.0f; }},
      {"codes", [&](int) { return static_cast<float>((code(random) - 2048.0L) * 0.005f); }},
      {"level", [](int) { return 0.33f; }},
      {"harmonic 16",
       [](int i) { return static_cast<float>(0.7 * std::cos(2 * M_PI * 16 * i / 4096)); }},
      {"one sample", [](int i) { return i == 1000 ? -1.5f : 0.0f; }},
      // The mean's sums round here: each small sample is lost against the large ones.
      {"mean that rounds", [](int i) { return i % 2 == 0 ? 3.0f : 0x1p-45f; }},
      {"mean that rounds, small first", [](int i) { return i < 2048 ? 0x1p-45f : 3.0f; }},
      {"all zero", [](int) { return 0.0f; }},
  };
  for (const auto& [name, sample] : records) {
    if (name == "test signal") {
      fill_test_signal();
    } else {
      for (int16_t i = 0; i < N_max; ++i) U[i] = sample(i);
    }
    for (const float scale : {600.0f, 1200.0f, 37.5f, 600.0f * 0x1p100f}) {
      E_masshtab = scale;
      expect_bars_as_integral(name + " at " + std::to_string(scale));
    }
    E_masshtab = 600.0f;
  }
  // One sample changed by the least a float can: the amplitudes are measured again.
  fill_test_signal();
  chart_bars();
  U[4095] = std::nextafter(U[4095], 1.0f);
  expect_bars_as_integral("last sample nudged");
  reset_program_state();
}

std::string chart_trace() {
  headless::HeadlessScreen screen;
  use_screen(screen);
  headless::DrawingTrace calls(picture_drawing());
  use_drawing(calls);
  plot();
  use_drawing(picture_drawing());
  return calls.text();
}

// A picture of a record is the same whatever was drawn before it, and a change of the
// record shows in the next picture.
TEST(ChartAmplitudes, PictureFollowsTheRecord) {
  reset_program_state();
  norm_ksi_eta();
  for (int16_t i = 0; i < N_max; ++i) U[i] = 0.33f;
  const std::string level = chart_trace();
  fill_test_signal();
  const std::string test_signal = chart_trace();
  EXPECT_NE(level, test_signal);
  for (int16_t i = 0; i < N_max; ++i) U[i] = 0.33f;
  EXPECT_EQ(chart_trace(), level);
  U[0] = 0.34f;  // the trace's scale and the full-record bar both move
  EXPECT_NE(chart_trace(), level);
  U[0] = 0.33f;
  EXPECT_EQ(chart_trace(), level);
  reset_program_state();
}

// The trace's scale is the largest magnitude, wherever it lies and whatever its sign: that
// sample touches the floor or the top of the box.
TEST(TraceScale, LargestMagnitudeAnywhere) {
  for (const int16_t at :
       {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3}, int16_t{2049}, int16_t{4095}}) {
    for (const float extreme : {-2.0f, 2.0f}) {
      reset_program_state();
      norm_ksi_eta();
      for (int16_t i = 0; i < N_max; ++i) U[i] = (i % 7 - 3) * 0.5f;
      U[at] = extreme;
      std::vector<std::string> lines;
      std::istringstream in(chart_trace());
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      const std::vector<std::string> trace(lines.end() - (N_max - 1), lines.end());
      const ScreenPoint p =
          project(static_cast<float>(x_max * at / N_max), 0, extreme < 0 ? 0 : z_max);
      const std::string point = std::to_string(p.x) + " " + std::to_string(p.y);
      if (at < N_max - 1) {
        EXPECT_TRUE(trace[at].starts_with("line " + point + " ")) << at << ": " << trace[at];
      } else {
        EXPECT_TRUE(trace[at - 1].ends_with(" " + point)) << at << ": " << trace[at - 1];
      }
    }
  }
  reset_program_state();
}

// Points projected side by side land where project puts each alone, in views where the
// double sums hold and where they do not, on and far off the screen.
TEST(ProjectAll, SameAsProjectForEveryPoint) {
  reset_program_state();
  std::mt19937 random(583);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  std::uniform_int_distribution<int> center(-32768, 32767);
  constexpr int count = 1001;  // odd: the last point has no partner
  std::vector<float> x(count), y(count), z(count);
  std::vector<ScreenPoint> points(count);
  for (int view = 0; view < 300; ++view) {
    for (float& c : ksi) c = component(random);
    for (float& c : eta) c = view % 7 == 0 ? std::ldexp(component(random), -30) : component(random);
    x_center = static_cast<int16_t>(view % 3 == 0 ? center(random) : 350);
    y_center = static_cast<int16_t>(view % 5 == 0 ? center(random) : 280);
    for (int i = 0; i < count; ++i) {
      const float scale = i % 50 == 0 ? 1e5f : 1.0f;
      x[i] = std::round(coordinate(random)) * scale;
      y[i] = view % 2 == 0 ? 0.0f : coordinate(random);
      z[i] = coordinate(random);
    }
    project_all(x.data(), y.data(), z.data(), count, points.data());
    for (int i = 0; i < count; ++i) {
      const ScreenPoint alone = project(x[i], y[i], z[i]);
      ASSERT_EQ(points[i].x, alone.x) << "view " << view << " point " << i;
      ASSERT_EQ(points[i].y, alone.y) << "view " << view << " point " << i;
    }
  }
  reset_program_state();
}

// Points of the lattice y = 0 land where project puts each alone: in ordinary views, with
// a basis component zero or too small for the looked-up sums to be exact, and with centres
// so far out that the sums leave the 16-bit range.
TEST(ProjectXzLattice, SameAsProjectForEveryPoint) {
  reset_program_state();
  std::mt19937 random(2048);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  std::uniform_int_distribution<int> center(-32768, 32767);
  constexpr int16_t x_range = 400, z_range = 220;
  constexpr int count = 999;  // odd
  std::vector<int16_t> x(count), z(count);
  std::vector<ScreenPoint> points(count);
  for (int view = 0; view < 300; ++view) {
    for (float& c : ksi) c = component(random);
    for (float& c : eta) c = component(random);
    if (view % 7 == 1) ksi[0] = 0.0f;
    if (view % 7 == 2) eta[2] = std::ldexp(component(random), -20);
    if (view % 7 == 3) ksi[2] = 0x1p-14f;
    x_center = static_cast<int16_t>(view % 3 == 0 ? center(random) : 350);
    y_center = static_cast<int16_t>(view % 5 == 0 ? center(random) : 280);
    for (int i = 0; i < count; ++i) {
      x[i] = static_cast<int16_t>(random() % (x_range + 1));
      z[i] = static_cast<int16_t>(i == 0 ? z_range : random() % (z_range + 1));
    }
    project_xz_lattice(x.data(), z.data(), count, x_range, z_range, points.data());
    for (int i = 0; i < count; ++i) {
      const ScreenPoint alone = project(x[i], 0, z[i]);
      ASSERT_EQ(points[i].x, alone.x) << "view " << view << " point " << i;
      ASSERT_EQ(points[i].y, alone.y) << "view " << view << " point " << i;
    }
  }
  reset_program_state();
}

}  // namespace
