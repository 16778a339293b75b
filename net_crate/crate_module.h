#pragma once
// The crate client of --crate as a module of its own (camview-crate.so), which a program loads
// only when it is given --crate: gRPC and the fifty libraries it brings would otherwise be
// loaded and started at every launch of the window, where they took a quarter of the time to
// its first picture. The module stays loaded until the program ends.

#include <memory>
#include <optional>
#include <string>

#include "camac/crate_link.h"
#include "net_crate/remote_link.h"
#include "state/state.h"

namespace net {

struct CrateChoice {
  std::string target;      // HOST:PORT
  std::string ca_file;     // empty: no TLS
  std::string token_file;  // empty: no token
};

// A crate reached, and what its server serves.
struct ConnectedCrate {
  std::unique_ptr<CrateLink> link;
  std::optional<RemoteCrate> served;
};

// The module's one entry point, as connect_crate (net_crate/crate_client.h): `out->link` stays
// empty when the crate was not reached.
using ConnectCrateEntry = void (*)(const std::string& name, const CrateChoice& choice,
                                   RecordSource* source, int* status, ConnectedCrate* out);
inline constexpr char kConnectCrateEntry[] = "camview_connect_crate";

// Loads the module from beside the program (CAMVIEW_CRATE_MODULE, relative to the program's
// folder) and connects through it. Nothing, with a message "NAME: ..." on standard error and
// *status set, when the crate was not reached or the module cannot be loaded (7).
ConnectedCrate load_and_connect_crate(const std::string& name, const CrateChoice& choice,
                                      RecordSource* source, int* status);

}  // namespace net
