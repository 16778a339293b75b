#pragma once
// What camview-hw does before anything else: take the card's ports, then give up every
// privilege that took.

#include <string>

#include "port_hw/port_access.h"

struct HwStart {
  int status = 0;       // 0: ready to go on; otherwise the exit status (port_hw/port_access.h)
  std::string message;  // for the standard error stream when status is not 0
};

HwStart start_with_card_access();
// The same with the kernel call for the ports replaced (tests).
HwStart start_with_card_access(IopermFunction ioperm_function);
