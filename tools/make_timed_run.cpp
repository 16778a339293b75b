// Writes a run file of simulated records read at chosen times, for pictures and tests of
// what a run's read times show (its rate, its dead time) that must come out the same on
// every machine. The records are the simulated recorder's, with its fixed seed.
// Usage: make_timed_run OUT.h5 COUNT EVERY_US [SAMPLE_INTERVAL_NS [AT:GAP_MS]...]
//   record k (from 1) is read EVERY_US microseconds after record k - 1, and GAP_MS
//   milliseconds later still where k is AT; the first at 2026-12-22T14:00:00Z.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "runs/run_file.h"
#include "sim_crate/signal.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUT.h5 COUNT EVERY_US [SAMPLE_INTERVAL_NS [AT:GAP_MS]...]\n",
                 argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const long count = std::strtol(argv[2], nullptr, 10);
  const double every_us = std::strtod(argv[3], nullptr);
  const double interval_s = argc > 4 ? std::strtod(argv[4], nullptr) * 1e-9 : 0;
  std::map<long, double> gaps_ms;
  for (int i = 5; i < argc; ++i) {
    char* colon = nullptr;
    const long at = std::strtol(argv[i], &colon, 10);
    if (*colon != ':') return 2;
    gaps_ms[at] = std::strtod(colon + 1, nullptr);
  }

  using namespace std::chrono;
  runs::RunFile run;
  std::string error;
  if (!run.create(path, RecordSource::kSimulatedBench, interval_s, runs::Existing::kRefuse,
                  &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  sim::Signal signal({sim::SignalShape::kDrift, sim::kDefaultSeed});
  auto at = sys_days{year{2026} / 12 / 22} + hours(14);
  duration<double, std::micro> offset{0};
  for (long k = 1; k <= count; ++k) {
    if (k > 1) offset += duration<double, std::micro>(every_us);
    if (const auto gap = gaps_ms.find(k); gap != gaps_ms.end()) {
      offset += duration<double, std::milli>(gap->second);
    }
    records::Record record;
    const sim::Record codes = signal.digitise();
    record.codes.assign(codes.begin(), codes.end());
    record.info = {RecordSource::kSimulatedBench,
                   time_point_cast<system_clock::duration>(at + duration_cast<nanoseconds>(offset)),
                   interval_s};
    if (!run.append(record, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  if (!run.close(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
