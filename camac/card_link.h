#pragma once
// The interface card as a whole-cycle link: each cycle is the driver's steps over the port
// selected with use_port_io (camac/cycle_steps.h), so its port accesses are those of the
// driver call it stands for. The crate register is written only when the cycle is for
// another crate than the one selected last.

class CrateLink;

namespace camac {

CrateLink& card_link();

}  // namespace camac
