#pragma once
// The card's I/O ports, as the driver reaches them: a real ISA bus, a simulated card, or
// a recording port in the tests. Every access goes through the selected object, at once
// and in program order.

#include <cstdint>

struct PortIo {
  virtual ~PortIo() = default;
  virtual void out(uint16_t port, uint8_t value) = 0;
  virtual uint8_t in(uint16_t port) = 0;
};

// Selects the port every driver call of the calling thread goes through, and the interface
// card behind it as the link (camac/crate_link.h): a picture drawn on a thread of its own
// drives its own simulated bench. An access before the thread's first selection throws
// std::logic_error with kNoPortIoSelected and the access ("out 0x24f 0x00").
void use_port_io(PortIo& io);

inline constexpr const char* kNoPortIoSelected = "no port I/O selected";
