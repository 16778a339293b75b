// Calls that select the crate and run their cycle in one go.

#include "camac/camac.h"
#include "camac/cycle_steps.h"
#include "camac/link_calls.h"
#include "camac/registers.h"

using namespace camac;

int16_t camNAF(int16_t crate, int16_t N, int16_t A, int16_t F) {
  cam_crate(crate);
  return cam_naf(N, A, F);
}

int16_t cam16(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t* word) {
  cam_crate(crate);
  return cam_i(N, A, F, word);
}

// Bits 16-23 travel through the controller's high-byte register: read after the main
// cycle, loaded before it. The response is always that of the cycle at station N.
int16_t cam24(int16_t crate, int16_t N, int16_t A, int16_t F, uint32_t* word24) {
  cam_crate(crate);
  if (selected_link != nullptr) return linked::cam24(N, A, F, word24);
  switch (classify(F)) {
    case FunctionClass::kRead: {
      latch_address(N, A, F);
      run_cycle();
      const int16_t response = fetch_response();
      const uint16_t low16 = fetch_read_data();
      latch_address(kControllerStation, kHighByteSubaddress, kReadFunction);
      run_further_cycle();
      const uint8_t high8 = fetch_read_data_low();
      *word24 = static_cast<uint32_t>(high8) << 16 | low16;
      return response;
    }
    case FunctionClass::kWrite: {
      const uint32_t value = *word24;
      latch_address(kControllerStation, kHighByteSubaddress, kWriteFunction);
      load_write_data(static_cast<uint16_t>(value >> 16 & 0xFF));
      run_cycle();
      latch_address(N, A, F);
      load_write_data(static_cast<uint16_t>(value & 0xFFFF));
      run_further_cycle();
      return fetch_response();
    }
    case FunctionClass::kControl: {
      uint16_t unused = 0;
      return word_cycle(N, A, F, &unused);
    }
    case FunctionClass::kInvalid:
      break;
  }
  return 0;
}
