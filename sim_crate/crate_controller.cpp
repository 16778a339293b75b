#include "sim_crate/crate_controller.h"

namespace sim {
namespace {

constexpr uint8_t kRead = 0;
constexpr uint8_t kWrite = 16;
constexpr uint8_t kHighByteSubaddress = 2;

}  // namespace

uint16_t* CrateController::register_at(uint8_t a) {
  switch (a) {
    case 0:
      return &status_;
    case 1:
      return &mask_;
    case kHighByteSubaddress:
      return &high_byte_;
    default:
      return nullptr;
  }
}

CycleResult CrateController::cycle(uint8_t a, uint8_t f, uint16_t write_data) {
  uint16_t* reg = register_at(a);
  if (reg == nullptr || (f != kRead && f != kWrite)) return {};
  if (f == kRead) return {*reg, true};
  *reg = a == kHighByteSubaddress ? write_data & 0xFF : write_data;
  return {0, true};
}

void CrateController::initialise() {
  status_ = 0;
  mask_ = 0;
  high_byte_ = 0;
}

void CrateController::clear() {
  high_byte_ = 0;
}

}  // namespace sim
