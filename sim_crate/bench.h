#pragma once
// The simulated bench: crate 0 behind a simulated interface card, or reached as whole cycles
// through a simulated link, with the transient recorder at station 17 and its trigger
// module at station 11. Faults make each way a
// readout can go wrong happen on demand.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "camac/port_io.h"
#include "sim_crate/recorder.h"
#include "sim_crate/signal.h"
#include "sim_crate/sim_card.h"
#include "sim_crate/sim_link.h"
#include "sim_crate/trigger.h"

namespace sim {

struct BenchFaults {
  bool wrong_limits = false;  // the recorder flags its limits word as wrong
  bool no_trigger = false;    // station 11 stays at 1
  bool no_lam = false;        // the record never completes
  bool no_ready = false;      // the card never sets its ready bit (the link never answers)
};

// Sets the fault named as on the command line ("wrong-limits", "no-trigger", "no-lam",
// "no-ready"); false for any other name.
bool add_fault(std::string_view name, BenchFaults* faults);

struct BenchOptions {
  BenchFaults faults;
  // Codes the recorder delivers in place of its signal: exactly N_max of them.
  std::optional<std::vector<uint16_t>> codes;
  SignalChoice signal;  // unless codes are given
};

class Bench {
 public:
  // Throws std::invalid_argument when codes are given but not N_max of them.
  explicit Bench(const BenchOptions& options = {});
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // The same modules behind the card and behind the link: a program uses one of them.
  PortIo& card() { return card_; }
  CrateLink& link() { return link_; }
  void set_faults(const BenchFaults& faults);

 private:
  // The card and the link refer to the modules, so they are declared after them and go
  // first.
  Recorder recorder_;
  Trigger trigger_;
  SimCard card_;
  SimLink link_;
};

}  // namespace sim
