// camview-crate.so: connect_crate, for a program that loads it (net_crate/crate_module.h).

#include <utility>

#include "net_crate/crate_client.h"
#include "net_crate/crate_module.h"

extern "C" [[gnu::visibility("default")]] void camview_connect_crate(
    const std::string& name, const net::CrateChoice& choice, RecordSource* source, int* status,
    net::ConnectedCrate* out) {
  std::unique_ptr<net::RemoteLink> remote = net::connect_crate(name, choice, source, status);
  if (!remote) return;
  out->served = remote->served();
  out->link = std::move(remote);
}

// The entry point's type is the one the loader calls it by.
static_assert(std::is_same_v<decltype(&camview_connect_crate), net::ConnectCrateEntry>);
