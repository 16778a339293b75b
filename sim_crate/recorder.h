#pragma once
// The transient recorder the readout drives (its registers: state/crate_modules.h). It
// also reads back the limits, control word and address with F0; the start brings the LAM
// of a record taken after a few test-LAMs. Every cycle it accepts answers Q (F8 only while
// the LAM is set); others get no Q.

#include <cstdint>
#include <utility>

#include "sim_crate/module.h"
#include "sim_crate/signal.h"

namespace sim {

class Recorder : public Module {
 public:
  // Test-LAM cycles after the start until the record is complete: a fixed number, so a
  // readout's port traffic is the same on every run.
  static constexpr int kTestLamsToComplete = 3;

  explicit Recorder(Signal signal) : signal_(std::move(signal)) {}

  CycleResult cycle(uint8_t a, uint8_t f, uint16_t write_data) override;
  void initialise() override;
  void clear() override;

  // For the trigger module.
  bool armed() const { return armed_; }
  // Counts the times the recorder was armed, so a trigger can tell one arming from the next.
  uint32_t armings() const { return armings_; }
  // The trigger: the input is digitised into the memory now.
  void trigger();

  void set_wrong_limits(bool wrong) { wrong_limits_ = wrong; }
  // The record never completes: no LAM after the start.
  void set_no_lam(bool no_lam) { no_lam_ = no_lam; }

 private:
  CycleResult read(uint8_t a);
  CycleResult write(uint8_t a, uint16_t value);
  CycleResult test_lam();

  Signal signal_;
  Record memory_{};
  uint16_t address_ = 0;
  uint16_t limits_ = 0;
  uint16_t control_ = 0;
  bool armed_ = false;
  uint32_t armings_ = 0;
  bool triggered_ = false;  // a record is in the memory since the last arming
  int lam_countdown_ = 0;   // test-LAMs still to come before the LAM; 0: none pending
  bool lam_ = false;

  bool wrong_limits_ = false;
  bool no_lam_ = false;
};

}  // namespace sim
