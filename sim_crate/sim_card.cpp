#include "sim_crate/sim_card.h"

#include <string>

#include "camac/access_line.h"
#include "camac/registers.h"

namespace sim {
namespace {

// The dataway carries four subaddress lines and five function lines: a latched A or F
// beyond them addresses nothing.
constexpr uint8_t kLastSubaddress = 15;
constexpr uint8_t kLastFunction = 31;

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

void SimCard::plug(int crate, int station, Module& module) {
  if (crate < 0 || crate >= kCrates || station < 1 || station > kLastStation) {
    throw std::invalid_argument("no such place for a module: crate " + std::to_string(crate) +
                                ", station " + std::to_string(station));
  }
  Module*& slot = crates_[static_cast<size_t>(crate)].modules[static_cast<size_t>(station)];
  if (slot != nullptr) {
    throw std::invalid_argument("station " + std::to_string(station) + " of crate " +
                                std::to_string(crate) + " is taken");
  }
  slot = &module;
}

Module* SimCard::module_at(Crate& crate, uint8_t station) {
  if (station == camac::kControllerStation) return &crate.controller;
  if (station > kLastStation) return nullptr;
  return crate.modules[station];
}

void SimCard::run_cycle() {
  reg(camac::kReady) = 0;
  if (never_ready_) return;
  reg(camac::kReady) = camac::kReadyBit;

  const uint8_t a = reg(camac::kA);
  const uint8_t f = reg(camac::kF);
  const uint8_t command = reg(camac::kCommand);
  Crate& crate = crates_[(reg(camac::kCrate) & camac::kCrateBits) >> camac::kCrateShift];
  if ((command & (camac::kCommandInitialise | camac::kCommandClear)) != 0) {
    crate_command(crate, command);
    return;
  }

  Module* module =
      a <= kLastSubaddress && f <= kLastFunction ? module_at(crate, reg(camac::kN)) : nullptr;
  const bool read = camac::is_read(f);
  if (module == nullptr) {
    // Nobody drives the read lines, Q or X.
    reg(camac::kResponse) = 0;
    if (read) reg(camac::kReadDataHigh) = reg(camac::kReadDataLow) = 0;
    return;
  }
  // The card drives the write lines in write cycles only.
  const uint16_t write_data =
      camac::is_write(f)
          ? static_cast<uint16_t>(reg(camac::kWriteDataHigh) << 8 | reg(camac::kWriteDataLow))
          : uint16_t{0};
  const CycleResult result = module->cycle(a, f, write_data);
  reg(camac::kResponse) = static_cast<uint8_t>(camac::kX | (result.q ? camac::kQ : 0));
  if (read) {
    reg(camac::kReadDataHigh) = static_cast<uint8_t>(result.data >> 8);
    reg(camac::kReadDataLow) = static_cast<uint8_t>(result.data & 0xFF);
  }
}

// Initialise and Clear reach every station of the crate at once and address none of
// them, so no module answers with Q or X.
void SimCard::crate_command(Crate& crate, uint8_t command) {
  const bool initialise = (command & camac::kCommandInitialise) != 0;
  const bool clear = (command & camac::kCommandClear) != 0;
  auto apply = [&](Module& module) {
    if (initialise) module.initialise();
    if (clear) module.clear();
  };
  apply(crate.controller);
  for (Module* module : crate.modules) {
    if (module != nullptr) apply(*module);
  }
  reg(camac::kResponse) = 0;
}

}  // namespace sim
