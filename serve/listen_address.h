#pragma once
// Where camview-serve listens: [ADDR:]PORT, ADDR a numeric IPv4 address or a bracketed IPv6
// one, the loopback address when it is left out.

#include <optional>
#include <string>

namespace serve {

inline constexpr const char* kDefaultAddress = "127.0.0.1";
inline constexpr int kDefaultPort = 8583;

struct ListenAddress {
  std::string host = kDefaultAddress;  // without brackets
  int port = kDefaultPort;
  bool loopback() const;
  // As a URL writes it.
  std::string url() const;
};

// Nothing, with *error, for anything but [ADDR:]PORT.
std::optional<ListenAddress> parse_listen_address(const std::string& text, std::string* error);

// A socket bound to the address and listening; -1 with *error saying why.
int listen_on(const ListenAddress& address, std::string* error);
// The port a socket bound to port 0 was given.
int bound_port(int fd);

}  // namespace serve
