/*
 * Answers dataway cycles as a small state machine: arm, trigger, start, test-LAMs until the LAM
 * sets, then data reads that step through the memory. Each step depends on flags left by earlier
 * ones, so a start with no trigger since the last arming is accepted with Q but begins nothing.
 */
#include "sim_crate/recorder.h"

#include "state/crate_modules.h"
#include "camac/functions.h"

namespace sim {

namespace {

constexpr uint8_t kRead = camac::kReadFunction;
constexpr uint8_t kTestLam = camac::kTestLamFunction;
constexpr uint8_t kClearLam = camac::kClearLamFunction;
constexpr uint8_t kWrite = camac::kWriteFunction;

using acquire::recorder::kAddress;
using acquire::recorder::kArm;
using acquire::recorder::kCommand;
using acquire::recorder::kControl;
using acquire::recorder::kData;
using acquire::recorder::kLimits;
using acquire::recorder::kStart;
using acquire::recorder::kStop;
using acquire::recorder::kWrongLimitsBit;

// Works as a wrap only while N_max is a power of two: with 4096, address 4095 steps to 0.
constexpr uint16_t kAddressMask = N_max - 1;

constexpr CycleResult kAccepted{0, true};
constexpr CycleResult kRefused{0, false};

}  // namespace

CycleResult Recorder::cycle(uint8_t a, uint8_t f, uint16_t write_data) {
  switch (f) {
    case kRead:
      return read(a);
    case kWrite:
      return write(a, write_data);
    case kTestLam:
      return a == kData ? test_lam() : kRefused;
    case kClearLam:
      if (a != kData) return kRefused;
      lam_ = false;
      return kAccepted;
    default:
      return kRefused;
  }
}

CycleResult Recorder::read(uint8_t a) {
  switch (a) {
    case kData: {
      const uint16_t word = memory_[address_];
      address_ = (address_ + 1) & kAddressMask;
      return {word, true};
    }
    case kAddress:
      return {address_, true};
    case kLimits:
      return {static_cast<uint16_t>(limits_ | (wrong_limits_ ? kWrongLimitsBit : 0)), true};
    case kControl:
      return {control_, true};
    default:
      return kRefused;
  }
}

CycleResult Recorder::write(uint8_t a, uint16_t value) {
  switch (a) {
    case kCommand:
      if (value == kStop) armed_ = false;
      if (value == kArm) {
        armed_ = true;
        ++armings_;
        triggered_ = false;
        lam_countdown_ = 0;
      }
      return kAccepted;
    case kAddress:
      address_ = value & kAddressMask;
      return kAccepted;
    case kLimits:
      limits_ = value & static_cast<uint16_t>(~kWrongLimitsBit);
      return kAccepted;
    case kStart:
      // A start while a countdown runs does not restart it, and a LAM still set blocks a new one
      // until it is cleared, since arming leaves lam_ alone.
      if (triggered_ && lam_countdown_ == 0 && !lam_) lam_countdown_ = kTestLamsToComplete;
      return kAccepted;
    case kControl:
      control_ = value;
      return kAccepted;
    default:
      return kRefused;
  }
}

CycleResult Recorder::test_lam() {
  // After a start the count goes 3, 2, 1 without Q; the third test sets the LAM and answers Q.
  // With no_lam_ set, the count is never decremented.
  if (!lam_ && !no_lam_ && lam_countdown_ > 0 && --lam_countdown_ == 0) lam_ = true;
  return {0, lam_};
}

void Recorder::trigger() {
  // One arming takes one record: later triggers leave the memory untouched until the next arm
  // command.
  if (!armed_) return;
  memory_ = signal_.digitise();
  armed_ = false;
  triggered_ = true;
}

// The fault switches and armings_ survive, so the arming count never repeats an earlier value
// because of a reset.
void Recorder::initialise() {
  memory_ = {};
  address_ = 0;
  limits_ = 0;
  control_ = 0;
  clear();
}

void Recorder::clear() {
  armed_ = false;
  triggered_ = false;
  lam_countdown_ = 0;
  lam_ = false;
}

}  // namespace sim
