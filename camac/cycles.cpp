// Single cycles on the crate selected last.

#include "camac/camac.h"
#include "camac/cycle_steps.h"
#include "camac/link_calls.h"

using namespace camac;

void cam_crate(int16_t crate) {
  if (selected_link != nullptr) return linked::cam_crate(crate);
  select_crate(crate);
}

int16_t cam_naf(int16_t N, int16_t A, int16_t F) {
  if (selected_link != nullptr) return linked::cam_naf(N, A, F);
  // F is not classified here, so the cycle starts whatever its value and the write-data registers
  // keep their contents; cam_i touches no register when F lies outside 0-31.
  latch_address(N, A, F);
  run_cycle();
  return fetch_response();
}

int16_t cam_i(int16_t N, int16_t A, int16_t F, uint16_t* word) {
  if (selected_link != nullptr) return linked::cam_i(N, A, F, word);
  return word_cycle(N, A, F, word);
}

void cam_setnaf(int16_t N, int16_t A, int16_t F) {
  if (selected_link != nullptr) return linked::cam_setnaf(N, A, F);
  // No cycle starts and the time-out flag is unchanged. On the card, a cam_naf or cam_i made
  // before cam_r_data or cam_w_data replaces this address.
  latch_address(N, A, F);
}

int16_t cam_r_data(uint16_t* word) {
  if (selected_link != nullptr) return linked::cam_r_data(word);
  run_cycle();
  *word = fetch_read_data();
  return fetch_response();
}

int16_t cam_w_data(uint16_t* word) {
  if (selected_link != nullptr) return linked::cam_w_data(word);
  load_write_data(*word);
  run_cycle();
  return fetch_response();
}
