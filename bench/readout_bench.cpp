// A readout through the simulated crate: 4096 read cycles and the conversion.

#include <benchmark/benchmark.h>

#include "acquire/read_data.h"
#include "reading/headless_screen.h"
#include "sim_crate/bench.h"
#include "tests/core/test_state.h"

namespace {

void BM_ReadData(benchmark::State& state) {
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  sim::BenchOptions options;
  options.signal.seed = sim::kDefaultSeed;
  sim::Bench bench(options);
  use_port_io(bench.card());
  for (auto _ : state) benchmark::DoNotOptimize(read_data(s));
}
BENCHMARK(BM_ReadData)->Unit(benchmark::kMicrosecond);

}  // namespace
