/*
 * Turns port accesses and crate cycles into single lines of text. The cycle functions print the
 * request up to the arrow and let reply_text add the outcome; the port functions share one
 * formatter. Results are returned as strings, so no buffer outlives its call.
 */
#include "camac/access_line.h"

#include <cstdio>

namespace camac {
namespace {

// A negative value: the access carried no byte.
std::string line(const char* direction, uint16_t port, int value) {
  char text[32];
  if (value < 0) {
    std::snprintf(text, sizeof text, "%s 0x%03x", direction, port);
  } else {
    std::snprintf(text, sizeof text, "%s 0x%03x 0x%02x", direction, port, value);
  }
  return text;
}

std::string reply_text(const CycleReply& reply, bool with_data) {
  if (!reply.answered) return "no answer";
  char text[32];
  if (with_data) {
    // The mask drops the sign extension of a negative int16_t: -125 prints as 0x83, not
    // 0xffffff83.
    std::snprintf(text, sizeof text, "0x%02x 0x%04x", reply.response & 0xFF, reply.data);
  } else {
    std::snprintf(text, sizeof text, "0x%02x", reply.response & 0xFF);
  }
  return text;
}

}  // namespace

std::string cycle_line(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data,
                       const CycleReply& reply) {
  // Four numbers of -32768 make 44 characters, so the longest request fits.
  char text[64];
  std::snprintf(text, sizeof text, "cycle %d %d %d %d 0x%04x -> ", crate, N, A, F, data);
  return text + reply_text(reply, true);
}

std::string naf_line(int16_t crate, int16_t N, int16_t A, int16_t F, const CycleReply& reply) {
  char text[64];
  std::snprintf(text, sizeof text, "naf %d %d %d %d -> ", crate, N, A, F);
  return text + reply_text(reply, false);
}

std::string command_line(const char* command, int16_t crate, bool answered) {
  return std::string(command) + " " + std::to_string(crate) + " -> " +
         (answered ? "done" : "no answer");
}

std::string out_line(uint16_t port, uint8_t value) {
  return line("out", port, value);
}

std::string in_line(uint16_t port, uint8_t value) {
  return line("in", port, value);
}

std::string in_line(uint16_t port) {
  // -1 lies outside uint8_t, so a byte of 0 still prints as 0x00.
  return line("in", port, -1);
}

}  // namespace camac
