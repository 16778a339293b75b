#pragma once
// The simulated bench the options ask for: the recorder's signal and seed, its faults, and
// the codes of --codes read from their file.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/options.h"
#include "sim_crate/bench.h"

namespace cli {

// What the simulated bench's records are made of, as a run keeps it: its signal's name (or
// "the codes of FILE") and its seed (none with codes, or when its own entropy draws one).
struct SimSettings {
  std::string signal;
  std::optional<uint32_t> seed;
};
SimSettings sim_settings_of(const Options& options);

// Nothing, with *error ("FILE: why"), when the codes file is refused.
std::optional<sim::BenchOptions> bench_options_of(const Options& options, std::string* error);

}  // namespace cli
