#pragma once
// The simulated crates as a whole-cycle link: the modules without the interface card. A
// cycle gives what the card would have read from its registers after the same cycle.

#include <cstdint>

#include "camac/crate_link.h"
#include "sim_crate/crates.h"

namespace sim {

class SimLink final : public CrateLink {
 public:
  // Puts `module` (not owned, must outlive the link) at a station of a crate, as on the card.
  void plug(int crate, int station, Module& module) { crates_.plug(crate, station, module); }
  // A crate that never answers: no cycle runs and every one is reported unanswered.
  void set_never_answers(bool never) { never_answers_ = never; }

  camac::CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                          uint16_t data) override;
  bool initialise(int16_t crate) override;
  bool clear(int16_t crate) override;
  bool set_inhibit(int16_t crate, bool on) override;

 private:
  Crates crates_;
  bool never_answers_ = false;
};

}  // namespace sim
