#pragma once
// Asking the kernel for the card's ports, and nothing more: exactly 0x241-0x24F through
// ioperm, never the whole port space.

#include <string>

// Exit statuses of camview-hw of its own (1 and 3 belong to the system).
inline constexpr int kExitNoPortAccess = 4;   // the kernel refused the ports
inline constexpr int kExitPrivilegeDrop = 5;  // root or the capability could not be given up

using IopermFunction = int (*)(unsigned long from, unsigned long count, int turn_on);

struct PortGrant {
  bool granted = false;
  std::string message;  // why not, for the user; empty when granted
};

// Grants the card's ports to this process; `ioperm_function` is the kernel call (a test
// passes its own).
PortGrant grant_card_ports(IopermFunction ioperm_function);
PortGrant grant_card_ports();

// What the user reads when ioperm failed with `error` (an errno value).
std::string port_refusal_message(int error);
