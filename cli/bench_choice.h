#pragma once
// The simulated bench the options ask for: the recorder's signal and seed, its faults, and
// the codes of --codes read from their file.

#include <optional>
#include <string>

#include "cli/options.h"
#include "sim_crate/bench.h"

namespace cli {

// Nothing, with *error ("FILE: why"), when the codes file is refused.
std::optional<sim::BenchOptions> bench_options_of(const Options& options, std::string* error);

}  // namespace cli
