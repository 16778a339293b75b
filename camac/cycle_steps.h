#pragma once
// The steps every driver call is made of, in the order the card expects them. Internal
// to the driver.

#include <cstdint>

#include "camac/port_io.h"

class CrateLink;

namespace camac {

// What the driver's calls go through, each the calling thread's own: a picture drawn on a
// thread of its own drives its own simulated bench.
// The link chosen with use_crate_link; null while the interface card is the link, the
// driver's calls then running the steps below over the selected port.
extern thread_local CrateLink* selected_link;
// The crate selected last (the card's crate register as the driver last wrote it).
extern thread_local int16_t selected_crate;
// The ready wait of the last call that ran cycles gave up (cam_timed_out).
extern thread_local bool timed_out;

// The port selected with use_port_io; before that, one that throws at every access.
extern thread_local PortIo* selected_port_io;

// Inline, as every byte of every cycle passes here.
inline void port_out(uint16_t port, uint8_t value) {
  selected_port_io->out(port, value);
}
inline uint8_t port_in(uint16_t port) {
  return selected_port_io->in(port);
}

// Writes the crate register: crate 0-3 from the low two bits of `crate`.
void select_crate(int16_t crate);
// Writes A, then F, then N: the card latches them for every cycle that follows.
void latch_address(int16_t N, int16_t A, int16_t F);
// Loads the write-data registers, high byte first.
void load_write_data(uint16_t word);

// Starts a cycle and polls the ready register, at most kReadyPollLimit times. The first
// cycle of a call clears the timed-out flag; a further cycle of the same call keeps an
// earlier time-out, so a call that ran two cycles never hides one that failed.
void run_cycle();
void run_further_cycle();

// Reads the read-data registers, high byte first.
uint16_t fetch_read_data();
uint8_t fetch_read_data_low();
// The response register, keeping the bits that mean something.
int16_t fetch_response();

// Initialise or Clear of the selected crate; the inhibit changed in its controller's status.
void crate_command(uint8_t command);
void change_inhibit(bool on);

// One cycle with a 16-bit word whose direction follows from F, on an address not yet
// latched. Invalid F: returns 0 and touches no register.
int16_t word_cycle(int16_t N, int16_t A, int16_t F, uint16_t* word);

}  // namespace camac
