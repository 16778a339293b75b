#pragma once
// A port that passes every access on to another and writes it down, in order, one line
// each: "out 0x243 0x03", "in 0x24c 0x01".

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "camac/port_io.h"

namespace sim {

// Thrown by the access whose line could not be written: a log with a hole in it would
// mislead, so the run ends there.
class PortLogFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PortLog : public PortIo {
 public:
  // Takes one line, newline included; false when it could not be written, with the reason
  // in *error.
  using Sink = std::function<bool(std::string_view line, std::string* error)>;

  // The inner port is not owned and must outlive the log.
  PortLog(PortIo& inner, Sink sink) : inner_(inner), sink_(std::move(sink)) {}
  // A stream, which must outlive the log too.
  PortLog(PortIo& inner, std::ostream& log);

  void out(uint16_t port, uint8_t value) override;
  uint8_t in(uint16_t port) override;

 private:
  void write(const std::string& line);

  PortIo& inner_;
  Sink sink_;
};

}  // namespace sim
