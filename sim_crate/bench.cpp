/*
 * Builds one recorder and one trigger and plugs the same two objects into both the simulated card
 * and the simulated link, so either path sees the same module state. The options choose the
 * recorder's input before it is built, and the fault switches are spread over the modules and both
 * paths.
 */
#include "sim_crate/bench.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "state/crate_modules.h"

namespace sim {

namespace {

Signal signal_for(const BenchOptions& options) {
  Signal signal(options.signal);
  if (options.codes) {
    // Checked before the copy, because Record has a fixed size and a longer vector would be
    // written past its end.
    if (options.codes->size() != static_cast<size_t>(N_max)) {
      throw std::invalid_argument("a record has " + std::to_string(N_max) + " codes, not " +
                                  std::to_string(options.codes->size()));
    }
    Record codes;
    std::copy(options.codes->begin(), options.codes->end(), codes.begin());
    signal.hold(codes);
  }
  return signal;
}

}  // namespace

// Only the named switch is set and the others keep their values, so repeated calls gather several
// faults.
bool add_fault(std::string_view name, BenchFaults* faults) {
  if (name == "wrong-limits") {
    faults->wrong_limits = true;
  } else if (name == "no-trigger") {
    faults->no_trigger = true;
  } else if (name == "no-lam") {
    faults->no_lam = true;
  } else if (name == "no-ready") {
    faults->no_ready = true;
  } else {
    return false;
  }
  return true;
}

Bench::Bench(const BenchOptions& options) : recorder_(signal_for(options)), trigger_(recorder_) {
  card_.plug(acquire::kCrate, acquire::recorder::kStation, recorder_);
  card_.plug(acquire::kCrate, acquire::trigger::kStation, trigger_);
  link_.plug(acquire::kCrate, acquire::recorder::kStation, recorder_);
  link_.plug(acquire::kCrate, acquire::trigger::kStation, trigger_);
  set_faults(options.faults);
}

// Each switch is assigned, not merely turned on, so passing a default BenchFaults ends all the
// faults.
void Bench::set_faults(const BenchFaults& faults) {
  recorder_.set_wrong_limits(faults.wrong_limits);
  recorder_.set_no_lam(faults.no_lam);
  trigger_.set_no_trigger(faults.no_trigger);
  card_.set_never_ready(faults.no_ready);
  link_.set_never_answers(faults.no_ready);
}

}  // namespace sim
