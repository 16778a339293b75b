// Single cycles on the crate selected last.

#include "camac/camac.h"
#include "camac/cycle_steps.h"

using namespace camac;

void cam_crate(int16_t crate) {
  select_crate(crate);
}

int16_t cam_naf(int16_t N, int16_t A, int16_t F) {
  latch_address(N, A, F);
  run_cycle();
  return fetch_response();
}

int16_t cam_i(int16_t N, int16_t A, int16_t F, uint16_t* word) {
  return word_cycle(N, A, F, word);
}

void cam_setnaf(int16_t N, int16_t A, int16_t F) {
  latch_address(N, A, F);
}

// Needs an address latched beforehand, as cam_setnaf does. The cycle has to run before the fetch,
// since the data registers hold the last read cycle's word.
int16_t cam_r_data(uint16_t* word) {
  run_cycle();
  *word = fetch_read_data();
  return fetch_response();
}

int16_t cam_w_data(uint16_t* word) {
  // The word must be loaded before run_cycle starts the cycle.
  load_write_data(*word);
  run_cycle();
  return fetch_response();
}
