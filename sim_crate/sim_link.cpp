#include "sim_crate/sim_link.h"

#include "camac/registers.h"

namespace sim {
namespace {

// The crate, station, subaddress and function as the card's registers would hold them.
int crate_of(int16_t crate) {
  return crate & (Crates::kCrates - 1);
}
uint8_t low_byte(int16_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}

}  // namespace

camac::CycleReply SimLink::cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                 uint16_t data) {
  if (never_answers_) return {0, 0, false};
  const DatawayAnswer answer =
      crates_.cycle(crate_of(crate), low_byte(N), low_byte(A), low_byte(F), data);
  return {static_cast<int16_t>((answer.x ? camac::kX : 0) | (answer.q ? camac::kQ : 0)),
          answer.data, true};
}

bool SimLink::initialise(int16_t crate) {
  if (never_answers_) return false;
  crates_.command(crate_of(crate), true, false);
  return true;
}

bool SimLink::clear(int16_t crate) {
  if (never_answers_) return false;
  crates_.command(crate_of(crate), false, true);
  return true;
}

// As the card does it: the controller's status read and written back with the bit changed.
bool SimLink::set_inhibit(int16_t crate, bool on) {
  const camac::CycleReply status =
      cycle(crate, camac::kControllerStation, camac::kStatusSubaddress, camac::kReadFunction, 0);
  if (!status.answered) return false;
  const uint16_t changed = static_cast<uint16_t>(on ? status.data | camac::kInhibitBit
                                                    : status.data & ~camac::kInhibitBit);
  return cycle(crate, camac::kControllerStation, camac::kStatusSubaddress, camac::kWriteFunction,
               changed)
      .answered;
}

}  // namespace sim
