#pragma once
// The module at station 11 that tells the readout when the trigger has come: its word
// (F0 A0) reads 0 while the recorder is not armed, 1 once it is, and falls back to 0 when
// the trigger comes, at which moment the recorder digitises its input.

#include <cstdint>

#include "sim_crate/module.h"
#include "sim_crate/recorder.h"

namespace sim {

class Trigger : public Module {
 public:
  // Reads of 1 after each arming before the trigger comes: fixed, so a readout's port
  // traffic is the same on every run.
  static constexpr int kPollsBeforeTrigger = 3;

  // The recorder is not owned and must outlive the trigger.
  explicit Trigger(Recorder& recorder) : recorder_(recorder) {}

  CycleResult cycle(uint8_t a, uint8_t f, uint16_t write_data) override;

  // The trigger never comes: the word stays at 1 while the recorder is armed.
  void set_no_trigger(bool no_trigger) { no_trigger_ = no_trigger; }

 private:
  Recorder& recorder_;
  uint32_t arming_seen_ = 0;
  int polls_at_one_ = 0;
  bool no_trigger_ = false;
};

}  // namespace sim
