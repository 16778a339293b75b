#include "camac/port_io.h"

#include <stdexcept>
#include <string>

#include "camac/access_line.h"
#include "camac/cycle_steps.h"

namespace {

// Reaching the bus before a card was chosen is a wiring mistake in the program.
[[noreturn]] void no_port_io(const std::string& access) {
  throw std::logic_error(std::string(kNoPortIoSelected) + ": " + access);
}

// Stands behind the ports until one is selected, so an access needs no check of its own.
class NoPortIo final : public PortIo {
 public:
  void out(uint16_t port, uint8_t value) override { no_port_io(camac::out_line(port, value)); }
  uint8_t in(uint16_t port) override { no_port_io(camac::in_line(port)); }
};

// Ready before any code runs, whatever the order the program's statics start in.
constinit NoPortIo no_port_selected;

}  // namespace

namespace camac {

constinit thread_local PortIo* selected_port_io = &no_port_selected;

}  // namespace camac

void use_port_io(PortIo& io) {
  camac::selected_port_io = &io;
  // The card is the link again, its crate register as at power-up.
  camac::selected_link = nullptr;
  camac::selected_crate = 0;
}
