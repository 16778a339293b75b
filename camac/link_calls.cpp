/*
 * Carries out the driver's calls on a link that runs whole cycles, so nothing is latched or polled
 * in hardware. A call takes the thread's selected link and crate, sends its cycles and returns the
 * response of the one at the addressed station. cam_setnaf sends nothing: it keeps the address
 * here for cam_r_data and cam_w_data. Cycle replies pass through first or further, which turn the
 * answered flag into the time-out flag shared with the card's path.
 */
#include "camac/link_calls.h"

#include "camac/crate_link.h"
#include "camac/cycle_steps.h"
#include "camac/functions.h"
#include "camac/registers.h"

namespace camac::linked {
namespace {

struct Address {
  int16_t N = 0, A = 0, F = 0;
};
// The address cam_setnaf latched last, the calling thread's as the rest of the driver's state is.
thread_local Address latched;

// The first cycle of a call sets the time-out; a further cycle keeps an earlier one, as
// on the card.
CycleReply first(const CycleReply& reply) {
  timed_out = !reply.answered;
  return reply;
}
CycleReply further(const CycleReply& reply) {
  timed_out = timed_out || !reply.answered;
  return reply;
}

CycleReply run(int16_t N, int16_t A, int16_t F, uint16_t data) {
  // selected_link is used without a check, so the caller must have found it non-null first.
  return selected_link->cycle(selected_crate, N, A, F, data);
}

}  // namespace

void cam_crate(int16_t crate) {
  selected_crate = crate;
}

int16_t cam_naf(int16_t N, int16_t A, int16_t F) {
  return first(selected_link->naf(selected_crate, N, A, F)).response;
}

int16_t cam_i(int16_t N, int16_t A, int16_t F, uint16_t* word) {
  // Returning before first leaves both the time-out flag and *word as they were.
  if (classify(F) == FunctionClass::kInvalid) return 0;
  // Only a write function reads *word; otherwise 0 is sent, so a caller about to read need not set
  // it.
  const CycleReply reply = first(run(N, A, F, is_write(F) ? *word : uint16_t{0}));
  if (is_read(F)) *word = reply.data;
  return reply.response;
}

void cam_setnaf(int16_t N, int16_t A, int16_t F) {
  latched = {N, A, F};
}

int16_t cam_r_data(uint16_t* word) {
  // The latched F is not classified, and the reply's data is stored whatever it was. Before a
  // thread's first cam_setnaf the address is N 0, A 0, F 0.
  const CycleReply reply = first(run(latched.N, latched.A, latched.F, 0));
  *word = reply.data;
  return reply.response;
}

int16_t cam_w_data(uint16_t* word) {
  return first(run(latched.N, latched.A, latched.F, *word)).response;
}

void initialise() {
  timed_out = !selected_link->initialise(selected_crate);
}

void clear() {
  timed_out = !selected_link->clear(selected_crate);
}

void set_inhibit(bool on) {
  timed_out = !selected_link->set_inhibit(selected_crate, on);
}

uint16_t read_register(int16_t A) {
  return first(run(kControllerStation, A, kReadFunction, 0)).data;
}

void write_register(int16_t A, uint16_t word) {
  first(run(kControllerStation, A, kWriteFunction, word));
}

// Bits 16-23 through the controller's high-byte register, as on the card.
int16_t cam24(int16_t N, int16_t A, int16_t F, uint32_t* word24) {
  switch (classify(F)) {
    case FunctionClass::kRead: {
      const CycleReply low = first(run(N, A, F, 0));
      const CycleReply high = further(run(kControllerStation, kHighByteSubaddress, kReadFunction, 0));
      *word24 = static_cast<uint32_t>(high.data & 0xFF) << 16 | low.data;
      return low.response;
    }
    case FunctionClass::kWrite: {
      const uint32_t value = *word24;
      // For 0x123456 the controller gets 0x12 first, then the station gets 0x3456, since the high
      // byte must be in place when the main cycle runs.
      first(run(kControllerStation, kHighByteSubaddress, kWriteFunction,
                static_cast<uint16_t>(value >> 16 & 0xFF)));
      return further(run(N, A, F, static_cast<uint16_t>(value & 0xFFFF))).response;
    }
    case FunctionClass::kControl: {
      uint16_t unused = 0;
      return cam_i(N, A, F, &unused);
    }
    case FunctionClass::kInvalid:
      break;
  }
  return 0;
}

}  // namespace camac::linked
