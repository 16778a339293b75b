// The chart's fast paths against the plain computation, bit for bit, and each fast path's
// precondition at its edges: the amplitudes of all rows at once, the mean's summed apart and
// kept while the record stands, the heights from estimates, the points projected side by
// side or from terms looked up.

#include "chart/fast_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "app/test_signal.h"
#include "chart/bars.h"
#include "chart/exact_sums.h"
#include "chart/integral.h"
#include "chart/plot.h"
#include "chart/scene.h"
#include "plain_trace.h"
#include "state/numeric.h"
#include "state/state.h"
#include "tests/core/test_state.h"
#include "view/fast_paths.h"
#include "view/projection.h"

namespace {

std::vector<ChartBar> chart_bars() {
  std::vector<ChartBar> bars;
  for_each_bar(s, [&](const ChartBar& bar) { bars.push_back(bar); });
  return bars;
}

// Every bar as integral gives it for its window alone, at the scale of the moment.
void expect_bars_as_integral(const std::string& name) {
  const std::vector<ChartBar> bars = chart_bars();
  ASSERT_EQ(bars.size(), 64u);
  for (const ChartBar& bar : bars) {
    const auto I = static_cast<double>(integral(s, bar.N1, bar.N2, bar.k));
    ASSERT_EQ(bar.I, I) << name << ": row " << bar.row << " from " << bar.N1;
    ASSERT_EQ(bar.hight, trunc16(I / static_cast<long double>(kAmplitudePerHeight)))
        << name << ": row " << bar.row << " from " << bar.N1;
  }
}

// Records one after the other, and scales changed under a record: the kept amplitudes
// must follow both at once.
TEST(ChartAmplitudes, EqualIntegralForEveryRecordAndScale) {
  reset_program_state(s);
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
      // 19 binades apart: just beyond what the mean's sums can hold exactly.
      {"mean that rounds, 19 binades", [](int i) { return i % 2 == 0 ? 3.0f : 0x1.fffffep-18f; }},
      {"all zero", [](int) { return 0.0f; }},
  };
  for (const auto& [name, sample] : records) {
    if (name == "test signal") {
      fill_test_signal(s);
    } else {
      for (int16_t i = 0; i < N_max; ++i) s.U[i] = sample(i);
    }
    for (const float scale : {600.0f, 1200.0f, 37.5f, 600.0f * 0x1p100f}) {
      s.E_masshtab = scale;
      expect_bars_as_integral(name + " at " + std::to_string(scale));
    }
    s.E_masshtab = 600.0f;
  }
  // One sample changed by the least a float can: the amplitudes are measured again.
  fill_test_signal(s);
  chart_bars();
  s.U[4095] = std::nextafter(s.U[4095], 1.0f);
  expect_bars_as_integral("last sample nudged");
  reset_program_state(s);
}

// The chart of any record at any scale, handed over rather than read from the record shown,
// is the chart that record would show; the record shown and its kept amplitudes stay.
TEST(ChartAmplitudes, OfAnyRecordAsOfTheRecordShown) {
  reset_program_state(s);
  fill_test_signal(s);
  const std::vector<ChartBar> shown = chart_bars();
  std::vector<float> other(N_max);
  for (int i = 0; i < N_max; ++i) other[i] = static_cast<float>(0.3 * std::sin(0.01 * i * i));
  std::vector<ChartBar> given;
  ::chart_bars(other.data(), 1200.0f, [&](const ChartBar& bar) { given.push_back(bar); });
  const ChartScene scene = chart_scene(other.data(), 1200.0f);
  EXPECT_EQ(chart_bars().back().volts, shown.back().volts);  // U untouched
  std::copy(other.begin(), other.end(), &s.U[0]);
  s.E_masshtab = 1200.0f;
  const std::vector<ChartBar> as_shown = chart_bars();
  const ChartScene shown_scene = chart_scene(s);
  ASSERT_EQ(given.size(), as_shown.size());
  for (size_t b = 0; b < given.size(); ++b) {
    EXPECT_EQ(given[b].volts, as_shown[b].volts) << b;
    EXPECT_EQ(given[b].I, as_shown[b].I) << b;
    EXPECT_EQ(given[b].hight, as_shown[b].hight) << b;
    EXPECT_EQ(scene.bars[b].bar.hight, shown_scene.bars[b].bar.hight) << b;
  }
  ASSERT_EQ(scene.trace.size(), shown_scene.trace.size());
  for (size_t i = 0; i < scene.trace.size(); ++i)
    EXPECT_EQ(scene.trace[i].z, shown_scene.trace[i].z);
  reset_program_state(s);
}

// Any set of rows, every window against integral for it alone, through the fast path and
// its plain twin: sets of one size that differ in their harmonics alone each get their own
// angles.
TEST(RowAmplitudes, AnySetOfRowsAsIntegral) {
  reset_program_state(s);
  std::mt19937 random(17);
  std::uniform_int_distribution<int> code(0, 4095);
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = static_cast<float>((code(random) - 2048) * 0.005L);
  s.E_masshtab = 1.0f;  // integral's product with the scale is then the amplitude itself
  const std::vector<std::vector<Row>> sets = {
      {{0, 4096}, {1, 4096}}, {{0, 4096}, {2, 2048}},          {{3, 1024}, {5, 512}},
      {{5, 512}, {3, 1024}},  {{0, 1024}, {7, 256}, {9, 128}}, {{11, 128}}};
  using Amplitudes = void (*)(const float*, const Row*, int, double*);
  const std::pair<const char*, Amplitudes> paths[] = {{"fast", row_amplitudes},
                                                      {"plain", row_amplitudes_plain}};
  for (const std::vector<Row>& rows : sets) {
    for (const auto& [path, amplitudes] : paths) {
      std::vector<double> out;
      for (const Row& row : rows) out.resize(out.size() + N_max / row.length);
      amplitudes(&s.U[0], rows.data(), static_cast<int>(rows.size()), out.data());
      size_t n = 0;
      for (const Row& row : rows) {
        for (int16_t from = 0; from < N_max; from = static_cast<int16_t>(from + row.length)) {
          const auto to = static_cast<int16_t>(from + row.length);
          ASSERT_EQ(out[n++], static_cast<double>(integral(s, from, to, row.k)))
              << path << ": k " << row.k << " from " << from << " of " << rows.size() << " rows";
        }
      }
    }
  }
  reset_program_state(s);
}

// Many records at once, side by side where the CPU can, as each alone through the plain
// twin: every count of records up to two groups of lanes and one more, the mean summed
// apart for a group only where it is exact for all of its records.
TEST(RowAmplitudes, ManyRecordsAsEachAlone) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> code(0, 65535);
  constexpr int kRecords = 17;
  std::vector<std::vector<float>> records(kRecords, std::vector<float>(N_max));
  for (int r = 0; r < kRecords; ++r) {
    for (int i = 0; i < N_max; ++i) {
      records[r][i] = r % 5 == 3 ? (i % 2 == 0 ? 3.0f : 0x1p-45f)  // a mean that rounds
                                 : static_cast<float>((code(random) - 2048) * 0.005L);
    }
  }
  const std::vector<Row> rows = {{0, 4096}, {1, 4096}, {2, 2048}, {4, 1024},
                                 {8, 512},  {16, 256}, {32, 128}};
  constexpr int kWindows = 64;
  std::vector<int> widths = {0};
  for (const int lanes : {8, 4}) {
    if (exact_lanes_run(lanes)) widths.push_back(lanes);
  }
  for (const int lanes : widths) {
    for (int n = 1; n <= kRecords; ++n) {
      std::vector<const float*> samples;
      std::vector<std::vector<double>> many(n, std::vector<double>(kWindows));
      std::vector<double*> out;
      for (int r = 0; r < n; ++r) {
        samples.push_back(records[r].data());
        out.push_back(many[r].data());
      }
      row_amplitudes_in_lanes(lanes, samples.data(), n, rows.data(), static_cast<int>(rows.size()),
                              out.data());
      for (int r = 0; r < n; ++r) {
        std::vector<double> alone(kWindows);
        row_amplitudes_plain(records[r].data(), rows.data(), static_cast<int>(rows.size()),
                             alone.data());
        ASSERT_EQ(many[r], alone) << "record " << r << " of " << n << ", lanes " << lanes;
      }
    }
  }
}

// Each fast path's precondition just inside and just outside its bounds: a bound moved,
// even where the fast path would still come out right, is a change of the proof.
TEST(FastPathPreconditions, AtTheirEdges) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float a, b;
    bool exact;
  } means[] = {{0.0f, -0.0f, true},          {1.0f, 0x1p-16f, true},
               {1.0f, 0x1p-17f, false},      {-0x1.fffffep0f, 0x1p-15f, true},
               {0x1p-111f, 0x1p-149f, true}, {0x1p-110f, 0x1p-149f, false},
               {1.0f, 0.0f, true},           {inf, 1.0f, false},
               {std::nanf(""), 1.0f, false}};
  for (const auto& c : means) {
    for (int16_t i = 0; i < N_max; ++i) s.U[i] = i % 2 == 0 ? c.a : c.b;
    EXPECT_EQ(mean_is_exact(&s.U[0]), c.exact) << c.a << " and " << c.b;
    // The lanes' own form, with the pair at every place of a vector.
    for (const int lanes : {8, 4}) {
      if (!exact_lanes_run(lanes)) continue;
      for (int16_t at = 0; at < 16; ++at) {
        for (int16_t i = 0; i < N_max; ++i) s.U[i] = i == at ? c.b : c.a;
        EXPECT_EQ(mean_is_exact_in_lanes(lanes, &s.U[0]), c.exact)
            << c.a << " and " << c.b << " at " << at << ", lanes " << lanes;
      }
    }
  }

  const float below_coarse = std::nextafter(0x1p-14f, 0.0f);
  const struct {
    float b0, b2;
    int16_t x_range, z_range, center;
    bool exact;
  } lattices[] = {
      {1.0f, 1.0f, 400, 220, 350, true},
      {1.0f, 0.0f, 16383, 0, 0, true},  // the largest sum just below 2^14
      {1.0f, 0.0f, 16384, 0, 0, false},
      {0.0f, -1.0f, 0, 16384, 0, false},
      {0x1p-14f, 1.0f, 400, 220, 0, true},
      {below_coarse, 1.0f, 400, 220, 0, false},
      {1.0f, -below_coarse, 400, 220, 0, false},
      {1.0f, 1.0f, 400, 220, 32145, true},  // the centre plus the largest sum, in 16 bits
      {1.0f, 1.0f, 400, 220, 32146, false},
      {1.0f, 1.0f, 400, 220, -32146, false},
  };
  for (const auto& c : lattices) {
    const float b[3] = {c.b0, 0.5f, c.b2};
    EXPECT_EQ(lattice_sums_exact(b, c.x_range, c.z_range, c.center), c.exact)
        << c.b0 << ", " << c.b2 << " over " << c.x_range << " by " << c.z_range << " about "
        << c.center;
  }

  const struct {
    double estimate;
    bool as_exact;
  } estimates[] = {{0.0, true},          {0.4999999, true},  {-0.4999999, true},
                   {0.5, true},          {1 - 1e-10, false}, {-1 + 1e-10, false},
                   {15.0, false},        {15 - 2e-9, true},  {15 - 0.5e-9, false},
                   {15 + 0.5e-9, false}, {15 + 2e-9, true},  {-110.0, false},
                   {-110 + 2e-9, true},  {109.5, true}};
  for (const auto& c : estimates) {
    EXPECT_EQ(estimate_truncates_exactly(c.estimate), c.as_exact) << std::hexfloat << c.estimate;
  }
}

// The heights from estimates against their plain twin and the tests' own reference, for
// records whose samples land on, just beside and far from whole heights, at every size.
TEST(TraceHeights, SameAsThePlainTwin) {
  reset_program_state(s);
  std::mt19937 random(4096);
  std::uniform_int_distribution<int> code(0, 65535);
  const float largest = std::numeric_limits<float>::max();
  const float smallest = std::numeric_limits<float>::denorm_min();
  const std::vector<std::pair<std::string, std::function<float(int)>>> records = {
      {"codes", [&](int) { return static_cast<float>((code(random) - 2048.0L) * 0.005f); }},
      {"whole heights and their neighbours",
       [](int i) {
         float u = 0x1.000242p-1f * static_cast<float>(i % 221 - 110) / 110.0f;
         for (int n = 0; n < i / 221 % 3; ++n) u = std::nextafter(u, 1.0f);
         return i == 0 ? 0x1.000242p-1f : std::clamp(u, -0x1.000242p-1f, 0x1.000242p-1f);
       }},
      {"heights of one",
       [](int i) { return i == 0  ? 0x1.000964p-1f
                          : i % 2 ? 0x1.29efp-8f
                                  : -0x1.29efp-8f; }},
      {"all zero", [](int) { return 0.0f; }},
      {"one sample", [](int i) { return i == 77 ? -0.25f : 0.0f; }},
      {"the largest floats",
       [&](int i) { return i % 3 == 0   ? largest
                           : i % 3 == 1 ? -largest
                                        : 1.0f; }},
      {"subnormals", [&](int i) { return static_cast<float>(i % 9 - 4) * smallest; }},
  };
  for (const auto& [name, sample] : records) {
    for (int16_t i = 0; i < N_max; ++i) s.U[i] = sample(i);
    std::vector<int16_t> fast(N_max), plain(N_max);
    trace_heights(&s.U[0], fast.data());
    trace_heights_plain(&s.U[0], plain.data());
    EXPECT_EQ(fast, plain) << name;
    EXPECT_EQ(plain, plain_trace_heights()) << name;
  }
  reset_program_state(s);
}

// A picture of a record is the same whatever was drawn before it, and a change of the
// record shows in the next picture.
TEST(ChartAmplitudes, PictureFollowsTheRecord) {
  reset_program_state(s);
  norm_ksi_eta(s);
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = 0.33f;
  const std::string level = plot_calls();
  fill_test_signal(s);
  const std::string test_signal = plot_calls();
  EXPECT_NE(level, test_signal);
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = 0.33f;
  EXPECT_EQ(plot_calls(), level);
  s.U[0] = 0.34f;  // the trace's scale and the full-record bar both move
  EXPECT_NE(plot_calls(), level);
  s.U[0] = 0.33f;
  EXPECT_EQ(plot_calls(), level);
  reset_program_state(s);
}

// The trace's scale is the largest magnitude, wherever it lies and whatever its sign: that
// sample touches the floor or the top of the box.
TEST(TraceScale, LargestMagnitudeAnywhere) {
  for (const int16_t at :
       {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3}, int16_t{2049}, int16_t{4095}}) {
    for (const float extreme : {-2.0f, 2.0f}) {
      reset_program_state(s);
      norm_ksi_eta(s);
      for (int16_t i = 0; i < N_max; ++i) s.U[i] = (i % 7 - 3) * 0.5f;
      s.U[at] = extreme;
      EXPECT_EQ(plain_trace_heights()[at], extreme < 0 ? 0 : z_max) << at;
      EXPECT_EQ(trace_part(plot_calls()), plain_trace_lines()) << at;
    }
  }
  reset_program_state(s);
}

// Points projected side by side land where project puts each alone, in views where the
// double sums hold and where they do not, on and far off the screen.
TEST(ProjectAll, SameAsProjectForEveryPoint) {
  reset_program_state(s);
  std::mt19937 random(583);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  std::uniform_int_distribution<int> center(-32768, 32767);
  constexpr int count = 1001;  // odd: the last point has no partner
  std::vector<float> x(count), y(count), z(count);
  std::vector<ScreenPoint> points(count);
  for (int view = 0; view < 300; ++view) {
    for (float& c : s.ksi) c = component(random);
    for (float& c : s.eta)
      c = view % 7 == 0 ? std::ldexp(component(random), -30) : component(random);
    s.x_center = static_cast<int16_t>(view % 3 == 0 ? center(random) : 350);
    s.y_center = static_cast<int16_t>(view % 5 == 0 ? center(random) : 280);
    for (int i = 0; i < count; ++i) {
      const float scale = i % 50 == 0 ? 1e5f : 1.0f;
      x[i] = std::round(coordinate(random)) * scale;
      y[i] = view % 2 == 0 ? 0.0f : coordinate(random);
      z[i] = coordinate(random);
    }
    project_all(s, x.data(), y.data(), z.data(), count, points.data());
    for (int i = 0; i < count; ++i) {
      const ScreenPoint alone = project(s, x[i], y[i], z[i]);
      ASSERT_EQ(points[i].x, alone.x) << "view " << view << " point " << i;
      ASSERT_EQ(points[i].y, alone.y) << "view " << view << " point " << i;
    }
  }
  reset_program_state(s);
}

// Points of the lattice y = 0 land where project puts each alone: in ordinary views, with
// a basis component zero, too small for the looked-up sums to be exact or so large that
// they pass 2^14 and the 16-bit range, with centres so far out that the sums leave the
// 16-bit range, and with points outside the ranges asked for.
TEST(ProjectXzLattice, SameAsProjectForEveryPoint) {
  reset_program_state(s);
  std::mt19937 random(2048);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  std::uniform_int_distribution<int> center(-32768, 32767);
  constexpr int16_t x_range = 400, z_range = 220;
  constexpr int count = 999;  // odd
  std::vector<int16_t> x(count), z(count);
  std::vector<ScreenPoint> points(count);
  for (int view = 0; view < 300; ++view) {
    for (float& c : s.ksi) c = component(random);
    for (float& c : s.eta) c = component(random);
    if (view % 7 == 1) s.ksi[0] = 0.0f;
    if (view % 7 == 2) s.eta[2] = std::ldexp(component(random), -20);
    if (view % 7 == 3) s.ksi[2] = 0x1p-14f;
    if (view % 7 == 4) s.ksi[0] = 80 * component(random);  // sums past 2^14, and past 16 bits
    s.x_center = static_cast<int16_t>(view % 3 == 0 ? center(random) : 350);
    s.y_center = static_cast<int16_t>(view % 5 == 0 ? center(random) : 280);
    for (int i = 0; i < count; ++i) {
      x[i] = static_cast<int16_t>(random() % (x_range + 1));
      z[i] = static_cast<int16_t>(i == 0 ? z_range : random() % (z_range + 1));
    }
    // Points outside the ranges, which have no terms to look up: each goes alone.
    const int16_t outside[] = {-1, INT16_MIN, x_range + 1, z_range + 1, INT16_MAX};
    for (int n = 0; n < 5; ++n) {
      x[10 + 2 * n] = outside[n];
      z[11 + 2 * n] = outside[n];
    }
    project_xz_lattice(s, x.data(), z.data(), count, x_range, z_range, points.data());
    for (int i = 0; i < count; ++i) {
      const ScreenPoint alone = project(s, x[i], 0, z[i]);
      ASSERT_EQ(points[i].x, alone.x) << "view " << view << " point " << i;
      ASSERT_EQ(points[i].y, alone.y) << "view " << view << " point " << i;
    }
  }
  reset_program_state(s);
}

}  // namespace
