#pragma once
// A register-level model of the ISA interface card and up to four crates behind it.
// It latches what the driver writes, runs one dataway cycle per write of the start
// register and answers at once; the same accesses always give the same answers.

#include <array>
#include <cstdint>
#include <stdexcept>

#include "camac/port_io.h"
#include "camac/registers.h"
#include "sim_crate/crates.h"
#include "sim_crate/module.h"

namespace sim {

// An access the card does not decode. On a real bus it would reach some other device,
// so the simulation stops the program instead of letting it pass.
class PortFault : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class SimCard final : public PortIo {
 public:
  SimCard() = default;
  SimCard(const SimCard&) = delete;
  SimCard& operator=(const SimCard&) = delete;

  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;

  // Puts `module` (not owned, must outlive the card) at a station 1-23 of crate 0-3.
  // Throws std::invalid_argument for another place or one already taken.
  void plug(int crate, int station, Module& module) { crates_.plug(crate, station, module); }
  // A card whose cycles never complete: the start register is ignored and the ready
  // bit stays 0.
  void set_never_ready(bool never_ready) { never_ready_ = never_ready; }

 private:
  // Out of line, so the accesses that only latch a byte need no stack frame.
  [[gnu::noinline]] void run_cycle();

  uint8_t& reg(uint16_t port) { return registers_[port - camac::kFirstPort]; }

  // Every register of the card by its place in the card's ports: the ones the driver
  // writes hold what it wrote last, the ones it reads what the last cycle left there.
  std::array<uint8_t, camac::kPortCount> registers_{};

  bool never_ready_ = false;
  Crates crates_;
};

}  // namespace sim
