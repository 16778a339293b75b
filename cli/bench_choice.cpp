/*
 * Turns the parsed options into what the simulated bench is built from, and into the short
 * description of it that a run keeps. In that description the codes come before signal and seed:
 * with codes no seed is recorded.
 */
#include "cli/bench_choice.h"

#include <filesystem>
#include <utility>

#include "records/codes_reader.h"

namespace cli {

SimSettings sim_settings_of(const Options& options) {
  SimSettings settings;
  if (!options.codes.empty()) {
    settings.signal = "the codes of " + std::filesystem::path(options.codes).filename().string();
    return settings;
  }
  for (const sim::NamedShape& named : sim::kSignalShapes) {
    if (named.shape == options.sim_signal) settings.signal = named.name;
  }
  settings.seed = options.sim_seed;
  return settings;
}

std::optional<sim::BenchOptions> bench_options_of(const Options& options, std::string* error) {
  sim::BenchOptions bench;
  bench.signal = {options.sim_signal, options.sim_seed};
  // The names passed add_fault once, when --fault was parsed, so its result is not looked at here.
  for (const auto& fault : options.faults) sim::add_fault(fault, &bench.faults);
  if (!options.codes.empty()) {
    auto read = records::read_codes_file(options.codes, error);
    if (!read) {
      *error = options.codes + ": " + *error;
      return std::nullopt;
    }
    bench.codes = std::move(read->codes);
  }
  return bench;
}

}  // namespace cli
