#include "sim_crate/port_log.h"

#include "camac/access_line.h"

namespace sim {

PortLog::~PortLog() {
  flush();
}

// A write is logged before it is passed on, so a write the card refuses still shows.
void PortLog::out(uint16_t port, uint8_t value) {
  log_ << camac::out_line(port, value) << '\n';
  inner_.out(port, value);
}

uint8_t PortLog::in(uint16_t port) {
  const uint8_t value = inner_.in(port);
  log_ << camac::in_line(port, value) << '\n';
  return value;
}

void PortLog::flush() {
  log_.flush();
}

}  // namespace sim
