#pragma once
// The CAMAC crate driver: single dataway cycles through the ISA interface card, the
// crate-wide commands, the crate controller's registers and crate-selecting access.
//
// N, A and F reach the card as their low 8 bits; F is classified by its signed value:
// 0-7 read, 16-23 write, 8-15 and 24-31 control, anything else invalid. A response is
// the card's response register AND 0x83 (bit 0x01 is Q). Every byte goes through the
// PortIo selected with use_port_io (camac/port_io.h), or, once use_crate_link has chosen
// another link (camac/crate_link.h), as whole cycles through that link.

#include <cstdint>

#include "camac/cycle_list.h"
#include "camac/port_io.h"

// Single cycles.
void cam_crate(int16_t crate);
int16_t cam_naf(int16_t N, int16_t A, int16_t F);
int16_t cam_i(int16_t N, int16_t A, int16_t F, uint16_t* word);  // 0 for an invalid F
void cam_setnaf(int16_t N, int16_t A, int16_t F);
int16_t cam_r_data(uint16_t* word);  // a read cycle on the address latched last
int16_t cam_w_data(uint16_t* word);  // a write cycle on the address latched last

// Crate-wide Initialise (Z) and Clear (C): on the crate selected last, or on `crate`.
void cam_z();
void cam_c();
void camZ(int16_t crate);
void camC(int16_t crate);

// The crate controller at station 0: status (with the inhibit in bit 0x20), mask and
// high-byte registers.
void cam_on_i();
void cam_off_i();
int16_t cam_r_stat();
void cam_w_stat(int16_t stat);
int16_t cam_r_mask();
void cam_w_mask(int16_t mask);
int16_t cam_r_hb();
void cam_w_hb(int16_t hb);

// Crate-selecting access; cam24 carries bits 16-23 through the high-byte register.
int16_t camNAF(int16_t crate, int16_t N, int16_t A, int16_t F);
int16_t cam16(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t* word);
int16_t cam24(int16_t crate, int16_t N, int16_t A, int16_t F, uint32_t* word24);

// The cycles of `list` on the crate selected last, with its waits, in one call of the link:
// a link over a network takes the whole list; the card and a link beside the program run it
// cycle by cycle, each step as the call it names (cam_naf, cam_i). cam_timed_out then says
// whether the list ended at a cycle the crate did not answer.
camac::ListResult cam_list(const camac::CycleList& list, camac::ListWaits& waits);

// True when a ready wait of the last call that ran cycles gave up (the card did not
// answer within camac::kReadyPollLimit polls). The call still went on as if the card had
// answered, so its result is whatever the card's registers held.
bool cam_timed_out();
// Forgets a time-out, as at start-up.
void cam_clear_timed_out();
