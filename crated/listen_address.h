#pragma once
// Where camview-crated listens: [ADDR:]PORT as --listen gives it, the loopback when no
// address is given, and whether the address stays on this machine.

#include <string>

namespace crated {

struct ListenAddress {
  std::string address;  // for gRPC: "127.0.0.1:PORT", "[::1]:PORT", "ADDR:PORT"
  bool loopback = true;
};

// The value is checked for its form by the command line (a port after an optional address).
ListenAddress listen_address(const std::string& value);

}  // namespace crated
