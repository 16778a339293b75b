#include "camac/port_io.h"

#include <stdexcept>
#include <string>

#include "camac/access_line.h"
#include "camac/cycle_steps.h"

namespace {

PortIo* selected = nullptr;

// Reaching the bus before a card was chosen is a wiring mistake in the program.
[[noreturn]] void no_port_io(const std::string& access) {
  throw std::logic_error(std::string(kNoPortIoSelected) + ": " + access);
}

}  // namespace

void use_port_io(PortIo& io) {
  selected = &io;
}

namespace camac {

void port_out(uint16_t port, uint8_t value) {
  if (selected == nullptr) no_port_io(out_line(port, value));
  selected->out(port, value);
}

uint8_t port_in(uint16_t port) {
  if (selected == nullptr) no_port_io(in_line(port));
  return selected->in(port);
}

}  // namespace camac
