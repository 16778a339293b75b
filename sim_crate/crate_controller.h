#pragma once
// The crate controller at station 0 of a simulated crate: status, mask and high-byte
// registers, read with F0 and written with F16 at subaddresses 0, 1 and 2.

#include <cstdint>

#include "sim_crate/module.h"

namespace sim {

class CrateController : public Module {
 public:
  CycleResult cycle(uint8_t a, uint8_t f, uint16_t write_data) override;
  // Initialise puts the controller back in its power-up state: all three registers 0,
  // so the inhibit (status bit 0x20) is off. Clear empties the one data register, the
  // high-byte register, and leaves the status and mask as they were.
  void initialise() override;
  void clear() override;

 private:
  uint16_t* register_at(uint8_t a);

  uint16_t status_ = 0;
  uint16_t mask_ = 0;
  uint16_t high_byte_ = 0;  // eight bits wide
};

}  // namespace sim
