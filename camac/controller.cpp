// Crate-wide commands and the crate controller's registers at station 0.

#include "camac/camac.h"
#include "camac/cycle_steps.h"
#include "camac/delay.h"
#include "camac/link_calls.h"
#include "camac/registers.h"

using namespace camac;

namespace camac {

// The command is raised before the cycle and held for at least 1 ms after the card
// reports it done, so every module in the crate has seen it settle.
void crate_command(uint8_t command) {
  latch_address(kControllerStation, 0, 0);
  load_write_data(0);
  port_out(kCommand, command);
  run_cycle();
  delay(1);
  port_out(kCommand, kCommandNone);
}

// Reads the status register and writes it back with the inhibit bit changed; the write
// runs even when the bit already has the wanted value.
void change_inhibit(bool on) {
  latch_address(kControllerStation, kStatusSubaddress, kReadFunction);
  run_cycle();
  const uint16_t status = fetch_read_data();
  port_out(kF, kWriteFunction);  // A and N stay latched at 0
  const uint16_t changed = static_cast<uint16_t>(on ? status | kInhibitBit : status & ~kInhibitBit);
  load_write_data(changed);
  run_further_cycle();
}

}  // namespace camac

namespace {

int16_t read_register(int16_t subaddress) {
  if (selected_link != nullptr) return static_cast<int16_t>(linked::read_register(subaddress));
  latch_address(kControllerStation, subaddress, kReadFunction);
  run_cycle();
  return static_cast<int16_t>(fetch_read_data());
}

void write_register(int16_t subaddress, uint16_t word) {
  if (selected_link != nullptr) return linked::write_register(subaddress, word);
  latch_address(kControllerStation, subaddress, kWriteFunction);
  load_write_data(word);
  run_cycle();
}

// The high-byte register calls write N first, unlike every other call. The card latches
// each address register on its own, so only a log of the port accesses shows it.
void latch_high_byte_register(int16_t F) {
  port_out(kN, kControllerStation);
  port_out(kA, kHighByteSubaddress);
  port_out(kF, static_cast<uint8_t>(F));
}


}  // namespace

void cam_z() {
  if (selected_link != nullptr) return linked::initialise();
  crate_command(kCommandInitialise);
}
void cam_c() {
  if (selected_link != nullptr) return linked::clear();
  crate_command(kCommandClear);
}

void camZ(int16_t crate) {
  cam_crate(crate);
  cam_z();
}

void camC(int16_t crate) {
  cam_crate(crate);
  cam_c();
}

void cam_on_i() {
  if (selected_link != nullptr) return linked::set_inhibit(true);
  change_inhibit(true);
}
void cam_off_i() {
  if (selected_link != nullptr) return linked::set_inhibit(false);
  change_inhibit(false);
}

int16_t cam_r_stat() {
  return read_register(kStatusSubaddress);
}
void cam_w_stat(int16_t stat) {
  write_register(kStatusSubaddress, static_cast<uint16_t>(stat));
}

int16_t cam_r_mask() {
  return read_register(kMaskSubaddress);
}
void cam_w_mask(int16_t mask) {
  write_register(kMaskSubaddress, static_cast<uint16_t>(mask & 0xFF));
}

int16_t cam_r_hb() {
  if (selected_link != nullptr) return static_cast<int16_t>(linked::read_register(kHighByteSubaddress) & 0xFF);
  latch_high_byte_register(kReadFunction);
  run_cycle();
  return fetch_read_data_low();
}

void cam_w_hb(int16_t hb) {
  if (selected_link != nullptr) return linked::write_register(kHighByteSubaddress, static_cast<uint16_t>(hb & 0xFF));
  latch_high_byte_register(kWriteFunction);
  load_write_data(static_cast<uint16_t>(hb & 0xFF));
  run_cycle();
}
