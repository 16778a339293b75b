#pragma once
// The driver's calls over a whole-cycle link (camac::selected_link), with the meanings they
// have on the interface card: the crate selected last, an address latched by cam_setnaf for
// the cycles that follow, the controller's registers as cycles at station 0. Internal to
// the driver.

#include <cstdint>

namespace camac::linked {

void cam_crate(int16_t crate);
int16_t cam_naf(int16_t N, int16_t A, int16_t F);
int16_t cam_i(int16_t N, int16_t A, int16_t F, uint16_t* word);
void cam_setnaf(int16_t N, int16_t A, int16_t F);
int16_t cam_r_data(uint16_t* word);
int16_t cam_w_data(uint16_t* word);
void initialise();
void clear();
void set_inhibit(bool on);
uint16_t read_register(int16_t A);
void write_register(int16_t A, uint16_t word);
int16_t cam24(int16_t N, int16_t A, int16_t F, uint32_t* word24);

}  // namespace camac::linked
