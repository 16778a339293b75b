#include "sim_crate/port_log.h"

#include "camac/access_line.h"

namespace sim {

PortLog::PortLog(PortIo& inner, std::ostream& log)
    : PortLog(inner, [&log](std::string_view line, std::string* error) {
        if (log.write(line.data(), static_cast<std::streamsize>(line.size()))) return true;
        *error = "the port log's stream failed";
        return false;
      }) {}

// A write is logged before it is passed on, so a write the card refuses still shows.
void PortLog::out(uint16_t port, uint8_t value) {
  write(camac::out_line(port, value));
  inner_.out(port, value);
}

uint8_t PortLog::in(uint16_t port) {
  const uint8_t value = inner_.in(port);
  write(camac::in_line(port, value));
  return value;
}

void PortLog::write(const std::string& line) {
  std::string error;
  if (!sink_(line + '\n', &error)) throw PortLogFailed(error);
}

}  // namespace sim
