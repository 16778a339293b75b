#pragma once
// A run of every kind of driver call, their results written down one after the other: the
// same run through two links that mean the same gives the same text. A CrateController at
// station 5 of crate 0 (registers at A0-A2, read back with F0) makes the writes show.

#include <sstream>
#include <string>

#include "camac/camac.h"

// A call's response and the word it left, in that order.
inline std::string word_call(int16_t (*call)(int16_t, int16_t, int16_t, uint16_t*), int16_t N,
                      int16_t A, int16_t F, uint16_t word) {
  const int16_t response = call(N, A, F, &word);
  return std::to_string(response) + " " + std::to_string(word);
}

// Each call's results, one after the other, as text.
inline std::string every_call() {
  std::ostringstream out;
  auto put = [&out](auto... v) { ((out << v << ' '), ...) << '\n'; };
  cam_crate(0);
  put(word_call(cam_i, 5, 1, 16, 0x1234));
  put(word_call(cam_i, 5, 1, 0, 0));   // read back
  put(word_call(cam_i, 5, 1, 40, 7));  // no function code: nothing runs
  put(word_call(cam_i, 5, 16, 0, 7));  // no subaddress line for A16
  put(word_call(cam_i, 5, 1, 8, 7));   // a control function carries no word
  put(cam_naf(5, 0, 8));
  put(cam_naf(9, 0, 0));
  cam_setnaf(5, 2, 16);
  uint16_t w = 0xBEEF;
  put(cam_w_data(&w));
  cam_setnaf(5, 2, 0);
  put(cam_r_data(&w));
  put(w);
  cam_w_stat(0x41);
  cam_w_mask(0x1FF);
  cam_w_hb(0x1AB);
  put(cam_r_stat());
  put(cam_r_mask());
  put(cam_r_hb());
  cam_on_i();
  put(cam_r_stat());
  cam_off_i();
  put(cam_r_stat());
  cam_c();
  put(cam_r_hb());
  put(cam_r_stat());
  cam_z();
  put(cam_r_stat());
  put(cam_r_mask());
  uint32_t w24 = 0xA5C33C;
  put(cam24(0, 5, 0, 16, &w24));
  w24 = 0;
  put(cam24(0, 5, 0, 0, &w24));
  put(w24);
  put(cam_r_hb());
  put(camNAF(1, 5, 0, 0));  // crate 1 is empty
  put(word_call(cam_i, 5, 0, 0, 0));
  w = 0;
  put(cam16(0, 5, 2, 0, &w));
  put(w);
  return out.str();
}

