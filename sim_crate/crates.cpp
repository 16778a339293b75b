/*
 * Routes each dataway cycle to the module at its station and shapes the answer as the bus would
 * show it. Plugging fills a table of borrowed pointers for each crate; cycles look a module up
 * there, while crate-wide commands walk the whole table. The controller is a member of the crate
 * rather than an entry in the table.
 */
#include "sim_crate/crates.h"

#include <stdexcept>
#include <string>

#include "camac/functions.h"

namespace sim {
namespace {

// The dataway carries four subaddress lines and five function lines.
constexpr uint8_t kLastSubaddress = 15;
constexpr uint8_t kLastFunction = 31;

}  // namespace

void Crates::plug(int crate, int station, Module& module) {
  // Station 0 is refused as well, since the controller always answers there.
  if (crate < 0 || crate >= kCrates || station < 1 || station > kLastStation) {
    throw std::invalid_argument("no such place for a module: crate " + std::to_string(crate) +
                                ", station " + std::to_string(station));
  }
  // A reference to the table's entry, so the assignment at the end plugs the module in.
  Module*& slot = crates_[static_cast<size_t>(crate)].modules[static_cast<size_t>(station)];
  if (slot != nullptr) {
    throw std::invalid_argument("station " + std::to_string(station) + " of crate " +
                                std::to_string(crate) + " is taken");
  }
  slot = &module;
}

Module* Crates::module_at(Crate& crate, uint8_t station) {
  if (station == 0) return &crate.controller;
  if (station > kLastStation) return nullptr;
  return crate.modules[station];
}

DatawayAnswer Crates::cycle(int crate, uint8_t n, uint8_t a, uint8_t f, uint16_t write_data) {
  Module* module = a <= kLastSubaddress && f <= kLastFunction
                       ? module_at(crates_[static_cast<size_t>(crate)], n)
                       : nullptr;
  // Nobody drives the read lines, Q or X.
  if (module == nullptr) return {};
  // The write lines carry a word in write cycles only.
  const CycleResult result = module->cycle(a, f, camac::is_write(f) ? write_data : uint16_t{0});
  // X is true for any module found, even one that refuses the function and gives no Q; data from a
  // function that does not read is dropped.
  return {camac::is_read(f) ? result.data : uint16_t{0}, result.q, true};
}

void Crates::command(int crate, bool initialise, bool clear) {
  Crate& c = crates_[static_cast<size_t>(crate)];
  auto apply = [&](Module& module) {
    // With both flags set, each module is initialised before it is cleared.
    if (initialise) module.initialise();
    if (clear) module.clear();
  };
  apply(c.controller);
  // Entry 0 stays null, so the controller is not reached a second time.
  for (Module* module : c.modules) {
    if (module != nullptr) apply(*module);
  }
}

}  // namespace sim
