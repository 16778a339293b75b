#include "sim_crate/port_log.h"

#include <cstdio>

namespace sim {
namespace {

void write_line(std::ostream& log, const char* direction, uint16_t port, uint8_t value) {
  char line[32];
  const int length = std::snprintf(line, sizeof line, "%s 0x%03x 0x%02x\n", direction, port, value);
  log.write(line, length);
}

}  // namespace

PortLog::~PortLog() {
  flush();
}

// A write is logged before it is passed on, so a write the card refuses still shows.
void PortLog::out(uint16_t port, uint8_t value) {
  write_line(log_, "out", port, value);
  inner_.out(port, value);
}

uint8_t PortLog::in(uint16_t port) {
  const uint8_t value = inner_.in(port);
  write_line(log_, "in", port, value);
  return value;
}

void PortLog::flush() {
  log_.flush();
}

}  // namespace sim
