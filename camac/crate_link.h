#pragma once
// A crate controller that runs whole dataway cycles: the host gives crate, N, A, F (and a
// word to write) and gets back Q, X and the word read, with no registers to latch or poll.
// The driver (camac/camac.h) runs every call through the link chosen last: the interface
// card over the selected PortIo (use_port_io), or another link chosen with use_crate_link.

#include <cstddef>
#include <cstdint>

#include "camac/cycle_list.h"

namespace camac {

struct CycleReply {
  int16_t response = 0;  // kQ, kX and the card's bit 0x80 (camac/registers.h)
  uint16_t data = 0;     // the word read, for the read functions
  bool answered = true;  // false when the crate did not answer within the link's time-out
};

}  // namespace camac

class CrateLink {
 public:
  virtual ~CrateLink() = default;

  // One cycle on `crate`; `data` is the word a write function sends (ignored otherwise).
  virtual camac::CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                  uint16_t data) = 0;
  // A cycle that moves no word either way, whatever F says. A whole-cycle controller runs it
  // as any other cycle; the interface card starts it without loading its data registers.
  virtual camac::CycleReply naf(int16_t crate, int16_t N, int16_t A, int16_t F) {
    return cycle(crate, N, A, F, 0);
  }
  // Crate-wide Initialise (Z) and Clear (C), and the inhibit: false when the crate did not
  // answer.
  virtual bool initialise(int16_t crate) = 0;
  virtual bool clear(int16_t crate) = 0;
  virtual bool set_inhibit(int16_t crate, bool on) = 0;

  // True for a link that runs a whole list at its far end (run_list is its own).
  virtual bool takes_lists() const { return false; }
  // The cycles of `list` in order, with its waits, in one call. Unless the link takes whole
  // lists (a link over a network, where a cycle costs a round trip), it runs them here one by
  // one (camac::run_cycles).
  virtual camac::ListResult run_list(int16_t crate, const camac::CycleList& list,
                                     camac::ListWaits& waits);
};

// Selects the link every driver call of the calling thread goes through from now on.
// use_port_io selects the interface card again.
void use_crate_link(CrateLink& link);
