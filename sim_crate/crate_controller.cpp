/*
 * Answers reads and writes of three registers through one lookup, so both directions accept the
 * same subaddresses.
 */
#include "sim_crate/crate_controller.h"

#include "camac/registers.h"

namespace sim {
namespace {

constexpr uint8_t kRead = camac::kReadFunction;
constexpr uint8_t kWrite = camac::kWriteFunction;
constexpr uint8_t kStatus = camac::kStatusSubaddress;
constexpr uint8_t kMask = camac::kMaskSubaddress;
constexpr uint8_t kHighByte = camac::kHighByteSubaddress;

}  // namespace

uint16_t* CrateController::register_at(uint8_t a) {
  switch (a) {
    case kStatus:
      return &status_;
    case kMask:
      return &mask_;
    case kHighByte:
      return &high_byte_;
    default:
      return nullptr;
  }
}

// An unknown subaddress or function returns the default result, with data 0 and no Q, and changes
// nothing. A write to the high-byte register keeps its low eight bits: 0x1234 is stored as 0x34.
CycleResult CrateController::cycle(uint8_t a, uint8_t f, uint16_t write_data) {
  uint16_t* reg = register_at(a);
  if (reg == nullptr || (f != kRead && f != kWrite)) return {};
  if (f == kRead) return {*reg, true};
  *reg = a == kHighByte ? write_data & 0xFF : write_data;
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
