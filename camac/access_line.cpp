/*
 * Formats a port access as text through one helper shared by the public functions.
 */
#include "camac/access_line.h"

#include <cstdio>

namespace camac {
namespace {

// A negative value: the access carried no byte.
std::string line(const char* direction, uint16_t port, int value) {
  // The longest text, such as "out 0xffff 0xff", takes 16 bytes with its terminator.
  char text[32];
  if (value < 0) {
    std::snprintf(text, sizeof text, "%s 0x%03x", direction, port);
  } else {
    std::snprintf(text, sizeof text, "%s 0x%03x 0x%02x", direction, port, value);
  }
  return text;
}

}  // namespace

std::string out_line(uint16_t port, uint8_t value) {
  return line("out", port, value);
}

std::string in_line(uint16_t port, uint8_t value) {
  return line("in", port, value);
}

std::string in_line(uint16_t port) {
  // -1 cannot be mistaken for a byte, which widens to 0-255.
  return line("in", port, -1);
}

}  // namespace camac
