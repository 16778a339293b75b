#include "crated/listen_address.h"

#include <arpa/inet.h>

namespace crated {
namespace {

// Only addresses that never leave the machine: 127.0.0.0/8 and ::1 (a name such as localhost
// could resolve to anything).
bool is_loopback(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace

ListenAddress listen_address(const std::string& value) {
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos) return {"127.0.0.1:" + value, true};
  return {value, is_loopback(value.substr(0, colon))};
}

}  // namespace crated
