/*
 * Forwards port accesses to outb and inb; outb takes the value first.
 */
#include "port_hw/hw_port_io.h"

#include <sys/io.h>

void HwPortIo::out(uint16_t port, uint8_t value) {
  outb(value, port);
}

uint8_t HwPortIo::in(uint16_t port) {
  return inb(port);
}
