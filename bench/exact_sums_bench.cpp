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
#include "chart/integral.h"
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

// A table's batch of 16 records from their codes to their 64 bars' amplitudes, the chart's
// rows: with fused 1, the codes made volts and laid side by side in the lanes in one pass;
// with 2, the same from codes shuffled as a run stores them, unshuffled in that pass too;
// with 0, as the tables did before, each record's volts made alone and then interleaved.
// Records a second.
void BM_BatchFromCodes(benchmark::State& state) {
  const int lanes = static_cast<int>(state.range(0));
  const bool fused = state.range(1) != 0, shuffled = state.range(1) == 2;
  if (!exact_lanes_run(lanes)) {
    state.SkipWithError("this CPU has no such lanes");
    return;
  }
  constexpr int kBatch = 16;
  const std::vector<Row> rows = {{0, 4096}, {1, 4096}, {2, 2048}, {4, 1024},
                                 {8, 512},  {16, 256}, {32, 128}};
  std::mt19937 random(31);
  std::uniform_int_distribution<int> code(0, 4095);
  std::vector<std::vector<uint16_t>> codes(kBatch, std::vector<uint16_t>(N_max));
  for (auto& record : codes) {
    for (uint16_t& c : record) c = static_cast<uint16_t>(code(random));
    if (!shuffled) continue;
    const std::vector<uint16_t> in_order = record;
    auto* bytes = reinterpret_cast<unsigned char*>(record.data());
    for (int i = 0; i < N_max; ++i) {
      bytes[i] = static_cast<unsigned char>(in_order[i] & 0xff);
      bytes[N_max + i] = static_cast<unsigned char>(in_order[i] >> 8);
    }
  }
  std::vector<std::vector<float>> volts(kBatch, std::vector<float>(N_max));
  std::vector<std::vector<double>> amplitudes(kBatch, std::vector<double>(64));
  std::vector<RecordCodes> given;
  std::vector<float*> samples;
  std::vector<const float*> read_samples;
  std::vector<double*> out;
  for (int r = 0; r < kBatch; ++r) {
    given.push_back({codes[r].data(), shuffled});
    samples.push_back(volts[r].data());
    read_samples.push_back(volts[r].data());
    out.push_back(amplitudes[r].data());
  }
  const int count = static_cast<int>(rows.size());
  for (auto _ : state) {
    if (fused) {
      row_amplitudes_of_codes_in_lanes(lanes, given.data(), kBatch, rows.data(), count,
                                       samples.data(), out.data());
    } else {
      for (int r = 0; r < kBatch; ++r) {
        for (int i = 0; i < N_max; ++i) volts[r][i] = acquire::recorder::volts_of(codes[r][i]);
      }
      row_amplitudes_in_lanes(lanes, read_samples.data(), kBatch, rows.data(), count, out.data());
    }
    benchmark::DoNotOptimize(amplitudes[kBatch - 1].data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_BatchFromCodes)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"lanes", "fused"})
    ->ArgsProduct({{4, 8}, {0, 1, 2}});

}  // namespace
