#pragma once
// A 12-bit transient recorder with a memory of 4096 words, as the readout drives it:
//   F16/F0 A3  limits word (read back with bit 0x0800 when the limits are wrong)
//   F16/F0 A7  control word
//   F16/F0 A2  memory address; writing 0 rewinds the memory
//   F16 A1     command: 1 stops, 4 arms (the trigger module then fires the conversion)
//   F16 A5     start: once a record has been taken, its LAM comes after a few test-LAMs
//   F0 A0      the word at the memory address, which then moves on by one
//   F8 A0      test LAM (Q when set); F10 A0 clears it
// Every cycle it accepts answers Q (F8 only while the LAM is set); others get no Q.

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
  static constexpr uint16_t kWrongLimitsBit = 0x0800;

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
