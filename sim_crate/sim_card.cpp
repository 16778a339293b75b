#include "sim_crate/sim_card.h"

#include <string>

#include "camac/access_line.h"
#include "camac/registers.h"

namespace sim {
namespace {

// The card's registers by their place in its ports, one bit each.
constexpr uint16_t bit(uint16_t port) {
  return static_cast<uint16_t>(1u << (port - camac::kFirstPort));
}
constexpr uint16_t kLatchedRegisters = bit(camac::kWriteDataHigh) | bit(camac::kWriteDataLow) |
                                       bit(camac::kA) | bit(camac::kF) | bit(camac::kN) |
                                       bit(camac::kCommand) | bit(camac::kCrate);
constexpr uint16_t kWrittenRegisters = kLatchedRegisters | bit(camac::kStart);
constexpr uint16_t kReadRegisters = bit(camac::kResponse) | bit(camac::kReadDataHigh) |
                                    bit(camac::kReadDataLow) | bit(camac::kReady);

// True when `port` is on the card and its bit is in `registers`. A port below the card
// wraps round to an offset far beyond it.
bool is_one_of(uint16_t port, uint16_t registers) {
  const unsigned offset = static_cast<unsigned>(port) - camac::kFirstPort;
  return offset < camac::kPortCount && (registers >> offset & 1u) != 0;
}

const char* why_stray(uint16_t port, uint16_t other_direction, const char* other_kind) {
  if (is_one_of(port, other_direction)) return other_kind;
  return port >= camac::kFirstPort && port <= camac::kLastPort ? "no register there" : nullptr;
}

[[noreturn]] void stray(const std::string& access, const char* why) {
  std::string message = "stray port access: " + access;
  if (why != nullptr) message += std::string(" (") + why + ")";
  throw PortFault(message);
}

// Out of the way of the accesses the card decodes, which need no message built.
[[noreturn, gnu::noinline, gnu::cold]] void stray_out(uint16_t port, uint8_t value) {
  stray(camac::out_line(port, value), why_stray(port, kReadRegisters, "read-only register"));
}

[[noreturn, gnu::noinline, gnu::cold]] void stray_in(uint16_t port) {
  stray(camac::in_line(port), why_stray(port, kWrittenRegisters, "write-only register"));
}

}  // namespace

void SimCard::out(uint16_t port, uint8_t value) {
  if (is_one_of(port, kLatchedRegisters)) {
    reg(port) = value;
  } else if (port == camac::kStart) {
    run_cycle();
  } else {
    stray_out(port, value);
  }
}

uint8_t SimCard::in(uint16_t port) {
  if (!is_one_of(port, kReadRegisters)) stray_in(port);
  return reg(port);
}

void SimCard::run_cycle() {
  reg(camac::kReady) = 0;
  if (never_ready_) return;
  reg(camac::kReady) = camac::kReadyBit;

  const uint8_t command = reg(camac::kCommand);
  const int crate = (reg(camac::kCrate) & camac::kCrateBits) >> camac::kCrateShift;
  if ((command & (camac::kCommandInitialise | camac::kCommandClear)) != 0) {
    // No module is addressed, so none answers with Q or X.
    crates_.command(crate, (command & camac::kCommandInitialise) != 0,
                    (command & camac::kCommandClear) != 0);
    reg(camac::kResponse) = 0;
    return;
  }
  const uint8_t f = reg(camac::kF);
  // The crates take the word of the write-data registers in write cycles only.
  const uint16_t write_data =
      static_cast<uint16_t>(reg(camac::kWriteDataHigh) << 8 | reg(camac::kWriteDataLow));
  const DatawayAnswer answer = crates_.cycle(crate, reg(camac::kN), reg(camac::kA), f, write_data);
  reg(camac::kResponse) =
      static_cast<uint8_t>((answer.x ? camac::kX : 0) | (answer.q ? camac::kQ : 0));
  if (camac::is_read(f)) {
    reg(camac::kReadDataHigh) = static_cast<uint8_t>(answer.data >> 8);
    reg(camac::kReadDataLow) = static_cast<uint8_t>(answer.data & 0xFF);
  }
}

}  // namespace sim
