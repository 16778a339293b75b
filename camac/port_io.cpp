#include "camac/port_io.h"

#include <stdexcept>
#include <string>

#include "camac/cycle_steps.h"

namespace {

PortIo* selected = nullptr;

PortIo& selected_port(const char* access, uint16_t port) {
  if (selected == nullptr) {
    // Reaching the bus before a card was chosen is a wiring mistake in the program.
    throw std::logic_error(std::string("CAMAC port access before use_port_io: ") + access +
                           " port " + std::to_string(port));
  }
  return *selected;
}

}  // namespace

void use_port_io(PortIo& io) {
  selected = &io;
}

namespace camac {

void port_out(uint16_t port, uint8_t value) {
  selected_port("out", port).out(port, value);
}

uint8_t port_in(uint16_t port) {
  return selected_port("in", port).in(port);
}

}  // namespace camac
