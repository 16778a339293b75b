// Run files: a readout of the simulated crate added to a run, flushed as each record is;
// and a run of 100,000 records opened and stepped to one of its records.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "acquire/read_data.h"
#include "app/shown_record.h"
#include "reading/headless_screen.h"
#include "runs/run_file.h"
#include "sim_crate/bench.h"
#include "tests/core/test_state.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps two benchmark processes apart, while within one process the same name gives
// the same path again, which the clean-up in large_run relies on.
std::string scratch(const char* name) {
  return (fs::temp_directory_path() / ("camview-bench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

// Simulated readouts, as "c" takes them.
struct SimulatedReadouts {
  // options() is static, so it can run in the initialiser list before the object is complete. The
  // body points s at this object's screen and the port calls at its bench's card, so the object
  // has to live as long as readouts are taken.
  SimulatedReadouts() : bench(options()) {
    use_screen(s, screen);
    use_port_io(bench.card());
  }
  static sim::BenchOptions options() {
    sim::BenchOptions options;
    options.signal.seed = sim::kDefaultSeed;
    return options;
  }
  records::Record next() {
    read_data(s);
    return *records::shown_record(s);
  }
  reading::HeadlessScreen screen;
  sim::Bench bench;
};

void BM_ReadoutIntoRun(benchmark::State& state) {
  SimulatedReadouts readouts;
  const std::string path = scratch("append.h5");
  // The library may call this function several times with growing iteration counts, so a file from
  // an earlier call must not meet create with Existing::kRefuse.
  fs::remove(path);
  runs::RunFile run;
  std::string error;
  if (!run.create(path, RecordSource::kSimulatedBench, 0, runs::Existing::kRefuse, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    // The readout is timed along with the append, so the result is the cost of both.
    if (!run.append(readouts.next(), &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
  }
  run.close(&error);
  // Taken after close, so what closing writes counts too. The max keeps the divisor at 1 or more;
  // the file's fixed parts weigh more when iterations are few.
  state.counters["bytes_per_record"] =
      double(fs::file_size(path)) / double(std::max<std::int64_t>(1, state.iterations()));
  state.counters["records_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  fs::remove(path);
}
BENCHMARK(BM_ReadoutIntoRun)->Unit(benchmark::kMicrosecond);

// The run of 100,000 simulated records, taken once for the stepping benchmarks.
const std::string& large_run() {
  // The lambda runs on the first call only. That call comes before a benchmark's timed loop, so
  // building the run is not measured.
  static const std::string path = [] {
    const std::string made = scratch("large.h5");
    fs::remove(made);
    SimulatedReadouts readouts;
    runs::RunFile run;
    std::string error;
    run.create(made, RecordSource::kSimulatedBench, 0, runs::Existing::kRefuse, &error);
    for (int k = 0; k < 100'000; ++k) run.append(readouts.next(), &error);
    run.close(&error);
    // atexit takes a plain function pointer, so the lambda cannot capture the path and builds it
    // again.
    std::atexit([] { fs::remove(scratch("large.h5")); });
    return made;
  }();
  return path;
}

void BM_OpenRunAndStep(benchmark::State& state) {
  const std::string& path = large_run();
  std::mt19937 random(17);
  records::Record record;
  std::string error;
  for (auto _ : state) {
    // Declared inside the loop, so opening the file and destroying the RunFile are timed in each
    // iteration.
    runs::RunFile run;
    if (!run.open(path, &error) || !run.read(std::int64_t(random() % run.count()), &record, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(record.codes.data());
  }
}
BENCHMARK(BM_OpenRunAndStep)->Unit(benchmark::kMicrosecond);

void BM_StepInOpenRun(benchmark::State& state) {
  runs::RunFile run;
  std::string error;
  run.open(large_run(), &error);
  // The same seed as in BM_OpenRunAndStep draws the same sequence of records, so the two results
  // differ mainly by the cost of opening. The remainder keeps the index within the run: 250,017 of
  // 100,000 records gives 50,017.
  std::mt19937 random(17);
  records::Record record;
  for (auto _ : state) {
    if (!run.read(std::int64_t(random() % run.count()), &record, &error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(record.codes.data());
  }
}
BENCHMARK(BM_StepInOpenRun)->Unit(benchmark::kMicrosecond);

}  // namespace
