#pragma once
// A port that passes every access on to another and writes it down, in order, one line
// each: "out 0x243 0x03", "in 0x24c 0x01".

#include <cstdint>
#include <ostream>

#include "camac/port_io.h"

namespace sim {

class PortLog : public PortIo {
 public:
  // Neither is owned; both must outlive the log.
  PortLog(PortIo& inner, std::ostream& log) : inner_(inner), log_(log) {}
  ~PortLog() override;

  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;
  void flush();

 private:
  PortIo& inner_;
  std::ostream& log_;
};

}  // namespace sim
