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

[[noreturn]] void stray(const std::string& access, const char* why) {
  std::string message = "stray port access: " + access;
  if (why != nullptr) message += std::string(" (") + why + ")";
  throw PortFault(message);
}

bool on_card(uint16_t port) {
  return port >= camac::kFirstPort && port <= camac::kLastPort;
}

}  // namespace

void SimCard::out(uint16_t port, uint8_t value) {
  switch (port) {
    case camac::kWriteDataHigh:
      write_high_ = value;
      return;
    case camac::kWriteDataLow:
      write_low_ = value;
      return;
    case camac::kA:
      a_ = value;
      return;
    case camac::kF:
      f_ = value;
      return;
    case camac::kN:
      n_ = value;
      return;
    case camac::kCommand:
      command_ = value;
      return;
    case camac::kStart:
      run_cycle();
      return;
    case camac::kCrate:
      crate_ = static_cast<uint8_t>((value & camac::kCrateBits) >> camac::kCrateShift);
      return;
    case camac::kResponse:
    case camac::kReadDataHigh:
    case camac::kReadDataLow:
    case camac::kReady:
      stray(camac::out_line(port, value), "read-only register");
    default:
      stray(camac::out_line(port, value), on_card(port) ? "no register there" : nullptr);
  }
}

uint8_t SimCard::in(uint16_t port) {
  switch (port) {
    case camac::kResponse:
      return response_;
    case camac::kReadDataHigh:
      return read_high_;
    case camac::kReadDataLow:
      return read_low_;
    case camac::kReady:
      return ready_ ? camac::kReadyBit : 0;
    case camac::kWriteDataHigh:
    case camac::kWriteDataLow:
    case camac::kA:
    case camac::kF:
    case camac::kN:
    case camac::kCommand:
    case camac::kStart:
    case camac::kCrate:
      stray(camac::in_line(port), "write-only register");
    default:
      stray(camac::in_line(port), on_card(port) ? "no register there" : nullptr);
  }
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
  ready_ = false;
  if (never_ready_) return;
  ready_ = true;

  Crate& crate = crates_[crate_];
  if ((command_ & (camac::kCommandInitialise | camac::kCommandClear)) != 0) {
    crate_command(crate);
    return;
  }

  Module* module = a_ <= kLastSubaddress && f_ <= kLastFunction ? module_at(crate, n_) : nullptr;
  if (module == nullptr) {
    // Nobody drives the read lines, Q or X.
    response_ = 0;
    if (camac::is_read(f_)) read_high_ = read_low_ = 0;
    return;
  }
  // The card drives the write lines in write cycles only.
  const uint16_t write_data =
      camac::is_write(f_) ? static_cast<uint16_t>(write_high_ << 8 | write_low_) : uint16_t{0};
  const CycleResult result = module->cycle(a_, f_, write_data);
  response_ = static_cast<uint8_t>(camac::kX | (result.q ? camac::kQ : 0));
  if (camac::is_read(f_)) {
    read_high_ = static_cast<uint8_t>(result.data >> 8);
    read_low_ = static_cast<uint8_t>(result.data & 0xFF);
  }
}

// Initialise and Clear reach every station of the crate at once and address none of
// them, so no module answers with Q or X.
void SimCard::crate_command(Crate& crate) {
  const bool initialise = (command_ & camac::kCommandInitialise) != 0;
  const bool clear = (command_ & camac::kCommandClear) != 0;
  auto apply = [&](Module& module) {
    if (initialise) module.initialise();
    if (clear) module.clear();
  };
  apply(crate.controller);
  for (Module* module : crate.modules) {
    if (module != nullptr) apply(*module);
  }
  response_ = 0;
}

}  // namespace sim
