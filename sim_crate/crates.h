#pragma once
// Up to four simulated crates, each with its controller at station 0 and modules plugged at
// stations 1-23, seen one whole dataway cycle at a time: what both the simulated interface
// card and the simulated whole-cycle link drive.

#include <array>
#include <cstdint>

#include "sim_crate/crate_controller.h"
#include "sim_crate/module.h"

namespace sim {

struct DatawayAnswer {
  uint16_t data = 0;  // the word on the read lines (read functions; 0 when nobody drives them)
  bool q = false;
  bool x = false;  // a module sits at the station
};

class Crates {
 public:
  static constexpr int kCrates = 4;
  static constexpr int kLastStation = 23;  // normal stations 1-23; 0 is the controller

  Crates() = default;
  Crates(const Crates&) = delete;
  Crates& operator=(const Crates&) = delete;

  // Puts `module` (not owned, must outlive the crates) at a station 1-23 of crate 0-3.
  // Throws std::invalid_argument for another place or one already taken.
  void plug(int crate, int station, Module& module);

  // One cycle at station n of `crate` (0-3), with N, A and F as the card's 8-bit registers
  // hold them: an A or F beyond the dataway's lines addresses nothing.
  DatawayAnswer cycle(int crate, uint8_t n, uint8_t a, uint8_t f, uint16_t write_data);
  // Initialise and Clear reach every station of the crate at once and address none of them.
  void command(int crate, bool initialise, bool clear);

 private:
  struct Crate {
    CrateController controller;
    std::array<Module*, kLastStation + 1> modules{};  // index 0 unused
  };

  Module* module_at(Crate& crate, uint8_t station);

  std::array<Crate, kCrates> crates_;
};

}  // namespace sim
