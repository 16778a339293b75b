/*
 * Drives the interface card through single port accesses: latch the address, load any data, start
 * the cycle, poll for ready, then fetch the word and the response. word_cycle strings these steps
 * together for one 16-bit word, and other driver calls combine them on their own. The link, crate
 * and time-out flag defined here are the state those calls share within a thread.
 */
#include "camac/cycle_steps.h"

#include "camac/registers.h"

namespace camac {

thread_local CrateLink* selected_link = nullptr;
thread_local int16_t selected_crate = 0;
thread_local bool timed_out = false;

namespace {

uint8_t low_byte(int v) {
  return static_cast<uint8_t>(v & 0xFF);
}

// True when the card answered within the poll limit.
bool start_and_wait() {
  port_out(kStart, 0);
  for (int poll = 0; poll < kReadyPollLimit; ++poll) {
    if ((port_in(kReady) & kReadyBit) != 0) return true;
  }
  return false;
}

}  // namespace

void select_crate(int16_t crate) {
  selected_crate = crate;
  // Crate 2 is written as 0x20. Crate 5 shifts to 0x50 and is masked to 0x10, the same as crate 1,
  // though selected_crate keeps the 5.
  port_out(kCrate, static_cast<uint8_t>((low_byte(crate) << kCrateShift) & kCrateBits));
}

void latch_address(int16_t N, int16_t A, int16_t F) {
  port_out(kA, low_byte(A));
  port_out(kF, low_byte(F));
  port_out(kN, low_byte(N));
}

void load_write_data(uint16_t word) {
  port_out(kWriteDataHigh, low_byte(word >> 8));
  port_out(kWriteDataLow, low_byte(word));
}

void run_cycle() {
  timed_out = !start_and_wait();
}

void run_further_cycle() {
  // The cycle runs before the flags are combined; called to the right of the || it would be
  // skipped after an earlier time-out.
  const bool answered = start_and_wait();
  timed_out = timed_out || !answered;
}

uint16_t fetch_read_data() {
  const uint8_t high = port_in(kReadDataHigh);
  const uint8_t low = port_in(kReadDataLow);
  return static_cast<uint16_t>(high << 8 | low);
}

uint8_t fetch_read_data_low() {
  return port_in(kReadDataLow);
}

int16_t fetch_response() {
  return static_cast<int16_t>(port_in(kResponse) & kResponseMask);
}

int16_t word_cycle(int16_t N, int16_t A, int16_t F, uint16_t* word) {
  switch (classify(F)) {
    case FunctionClass::kRead:
      latch_address(N, A, F);
      run_cycle();
      *word = fetch_read_data();
      return fetch_response();
    case FunctionClass::kWrite:
      latch_address(N, A, F);
      load_write_data(*word);
      run_cycle();
      return fetch_response();
    case FunctionClass::kControl:
      latch_address(N, A, F);
      // No data moves here, but zeroing the registers keeps an earlier write's word from staying
      // in them.
      load_write_data(0);
      run_cycle();
      return fetch_response();
    case FunctionClass::kInvalid:
      break;
  }
  return 0;
}

}  // namespace camac

bool cam_timed_out() {
  return camac::timed_out;
}

void cam_clear_timed_out() {
  camac::timed_out = false;
}
