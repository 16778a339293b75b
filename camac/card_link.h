#pragma once
// The interface card as a whole-cycle link: each cycle is the driver's steps over the port
// selected with use_port_io (camac/cycle_steps.h), so its port accesses are those of the
// driver call it stands for. The crate register is written only when the cycle is for
// another crate than the one selected last.

#include <memory>

class CrateLink;
struct PortIo;

namespace camac {

// The card behind the calling thread's selected port.
CrateLink& card_link();

// The one card behind `io` as a link that any thread may call (a server's threads): the
// driver's selection is each thread's own, so each call selects `io` on its thread, with the
// crate the card itself selected last, and the calls run one at a time, as one card takes them.
std::unique_ptr<CrateLink> shared_card_link(PortIo& io);

}  // namespace camac
