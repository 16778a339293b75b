#pragma once
// One port access written down, as port logs, tests and messages about the card show it:
// "out 0x243 0x03", "in 0x24c 0x01", or "in 0x24c" for a read that got no byte.

#include <cstdint>
#include <string>

namespace camac {

std::string out_line(uint16_t port, uint8_t value);
std::string in_line(uint16_t port, uint8_t value);
std::string in_line(uint16_t port);

}  // namespace camac
