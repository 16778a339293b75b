#pragma once
// One port access written down, as port logs, tests and messages about the card show it:
// "out 0x243 0x03", "in 0x24c 0x01", or "in 0x24c" for a read that got no byte. And one
// whole cycle of a link, as a cycle log shows it: crate, N, A, F (and the word written), then
// the response and the word read: "cycle 0 17 3 16 0x0115 -> 0x03 0x0000",
// "naf 0 17 0 8 -> 0x03", "Z 0 -> done", with "no answer" for a cycle the crate did not
// answer and " (4 cycles)" after a wait's last cycle.

#include <cstdint>
#include <string>

#include "camac/crate_link.h"

namespace camac {

std::string out_line(uint16_t port, uint8_t value);
std::string in_line(uint16_t port, uint8_t value);
std::string in_line(uint16_t port);

std::string cycle_line(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data,
                       const CycleReply& reply);
std::string naf_line(int16_t crate, int16_t N, int16_t A, int16_t F, const CycleReply& reply);
// "Z", "C", "inhibit on", "inhibit off".
std::string command_line(const char* command, int16_t crate, bool answered);

}  // namespace camac
