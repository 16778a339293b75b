// Writes a run file of N records of the simulated bench (its fixed noise, so every run of
// this is the same) for the run-table benchmark: make_run FILE N [SHAPE], SHAPE one of the
// simulated signal's shapes (bursts when none is named).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runs/run_file.h"
#include "sim_crate/signal.h"

int main(int argc, char** argv) {
  const auto shape = argc == 4 ? sim::signal_shape_named(argv[3]) : sim::SignalShape::kBursts;
  if ((argc != 3 && argc != 4) || !shape) {
    std::fprintf(stderr, "usage: make_run FILE N [%s]\n", sim::signal_shape_names().c_str());
    return 2;
  }
  const long count = std::atol(argv[2]);
  runs::RunFile run;
  std::string error;
  if (!run.create(argv[1], RecordSource::kSimulatedBench, 1e-6, runs::Existing::kRefuse, &error)) {
    std::fprintf(stderr, "make_run: %s\n", error.c_str());
    return 1;
  }
  sim::Signal signal(sim::SignalChoice{*shape, sim::kDefaultSeed});
  records::Record record;
  const auto start = std::chrono::system_clock::now();
  for (long k = 0; k < count; ++k) {
    const sim::Record codes = signal.digitise();
    record.codes.assign(codes.begin(), codes.end());
    record.info = {RecordSource::kSimulatedBench, start + std::chrono::milliseconds(k), 1e-6};
    if (!run.append(record, &error)) {
      std::fprintf(stderr, "make_run: %s\n", error.c_str());
      return 1;
    }
  }
  return run.close(&error) ? 0 : 1;
}
