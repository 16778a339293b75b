#pragma once
// The real interface card on the ISA bus, through the x86 port instructions. The ports
// must have been granted first (port_hw/port_access.h).

#include <cstdint>

#include "camac/port_io.h"

class HwPortIo : public PortIo {
 public:
  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;
};
