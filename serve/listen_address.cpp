/*
 * Turns a listen option's text into a host and port, and those into a listening TCP socket.
 * Parsing accepts only numeric addresses and looks up no names, so listen_on can try the host as
 * IPv4 and take anything else as IPv6 without checking again. Port 0 passes through unchanged: the
 * kernel then picks a port, which bound_port reads back from the socket.
 */
#include "serve/listen_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace serve {

namespace {

constexpr int kBacklog = 128;

}  // namespace

bool ListenAddress::loopback() const {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return ::inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string ListenAddress::url() const {
  const bool v6 = host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

std::optional<ListenAddress> parse_listen_address(const std::string& text, std::string* error) {
  ListenAddress address;
  std::string port = text;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find("]:");
    if (close == std::string::npos) {
      *error = "--listen " + text + ": an IPv6 address is written [ADDR]:PORT";
      return std::nullopt;
    }
    // For "[::1]:80" close is 4: the host is the 3 characters from 1, "::1", and the port starts
    // at 6.
    address.host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
    // An empty host, as in ":80", does not fall back to the default: the address check below
    // refuses it.
    address.host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  in_addr v4{};
  in6_addr v6{};
  if (::inet_pton(AF_INET, address.host.c_str(), &v4) != 1 &&
      ::inet_pton(AF_INET6, address.host.c_str(), &v6) != 1) {
    *error = "--listen " + text + ": " + address.host + " is not a numeric IPv4 or IPv6 address";
    return std::nullopt;
  }
  int number = -1;
  // from_chars stops quietly at the first character that is no digit, so "80x" is caught only by
  // comparing `end`. It also reads a minus sign, hence the test for a negative number.
  const auto [end, failure] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (port.empty() || failure != std::errc() || end != port.data() + port.size() || number < 0 ||
      number > 65535) {
    *error = "--listen " + text + ": the port must be a number from 0 to 65535";
    return std::nullopt;
  }
  address.port = number;
  return address;
}

int listen_on(const ListenAddress& address, std::string* error) {
  sockaddr_storage storage{};
  socklen_t size = 0;
  int family = AF_INET;
  if (auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
      ::inet_pton(AF_INET, address.host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(address.port));
    size = sizeof *v4;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    ::inet_pton(AF_INET6, address.host.c_str(), &v6->sin6_addr);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(address.port));
    size = sizeof *v6;
    family = AF_INET6;
  }
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  // The options must be set before bind to have their effect. SO_REUSEADDR lets a restarted server
  // bind while connections of the last one linger; IPV6_V6ONLY keeps a socket on "::" from taking
  // IPv4 clients too.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) != 0 ||
      (family == AF_INET6 && ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes) != 0) ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || ::listen(fd, kBacklog) != 0) {
    *error = "cannot listen on " + address.url() + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

int bound_port(int fd) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return -1;
  if (storage.ss_family == AF_INET)
    return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
}

}  // namespace serve
