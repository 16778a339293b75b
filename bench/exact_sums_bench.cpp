// The chart's sums of one record, 12 chains over its 4096 samples (six rows, cosine and
// sine): every term in extended precision, or in lanes of 4 or 8 with only the terms near a
// rounding boundary redone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chart/exact_sums.h"
#include "state/crate_modules.h"
#include "state/state.h"

namespace {

// Every figure names the lanes this CPU runs the sums in (0: plain sums), beside its model.
const bool kLanesSaid = [] {
  benchmark::AddCustomContext("exact_sum_lanes", std::to_string(widest_exact_lanes()));
  return true;
}();

struct Terms {
  Terms() : u(N_max), factors(static_cast<size_t>(N_max) * kChains) {
    std::mt19937 random(29);
    std::uniform_int_distribution<int> code(0, 65535);
    for (float& sample : u)
      sample = acquire::recorder::volts_of(static_cast<uint16_t>(code(random)));
    for (int i = 0; i < N_max; ++i) {
      for (int c = 0; c < kChains; ++c) {
        const double x = static_cast<float>((1 << c / 2) * 2.0L * pi * i / N_max);
        factors[static_cast<size_t>(i) * kChains + c] = c % 2 == 0 ? std::cos(x) : std::sin(x);
      }
    }
  }
  static constexpr int kChains = 12;
  std::vector<float> u;
  std::vector<double> factors;
};

void BM_ExactSums(benchmark::State& state) {
  const int lanes = static_cast<int>(state.range(0));
  if (lanes != 0 && !exact_lanes_run(lanes)) {
    state.SkipWithError("this CPU has no such lanes");
    return;
  }
  static const Terms terms;
  double sums[kMaxChains];
  for (auto _ : state) {
    for (double& sum : sums) sum = 0;
    if (lanes == 0) {
      add_terms_plain(terms.u.data(), terms.factors.data(), Terms::kChains, 0, N_max, sums);
    } else {
      add_terms_in_lanes(lanes, terms.u.data(), terms.factors.data(), Terms::kChains, 0, N_max,
                         sums);
    }
    benchmark::DoNotOptimize(sums);
  }
}
BENCHMARK(BM_ExactSums)->Unit(benchmark::kMicrosecond)->ArgName("lanes")->Arg(0)->Arg(4)->Arg(8);

// The same sums for as many records as the lanes hold, side by side (the record repeated):
// the time of one call, and records a second.
void BM_ExactSumsAcrossRecords(benchmark::State& state) {
  const int lanes = static_cast<int>(state.range(0));
  if (!exact_lanes_run(lanes)) {
    state.SkipWithError("this CPU has no such lanes");
    return;
  }
  static const Terms terms;
  const std::vector<const float*> records(lanes, terms.u.data());
  std::vector<float> across(static_cast<size_t>(N_max) * lanes);
  std::vector<double> sums(static_cast<size_t>(Terms::kChains) * lanes);
  for (auto _ : state) {
    interleave_records(lanes, records.data(), across.data());
    std::fill(sums.begin(), sums.end(), 0.0);
    add_terms_across_records(lanes, across.data(), terms.factors.data(), Terms::kChains, 0,
                             N_max, sums.data());
    benchmark::DoNotOptimize(sums.data());
  }
  state.SetItemsProcessed(state.iterations() * lanes);
}
BENCHMARK(BM_ExactSumsAcrossRecords)->Unit(benchmark::kMicrosecond)->ArgName("lanes")->Arg(4)->Arg(8);

}  // namespace
