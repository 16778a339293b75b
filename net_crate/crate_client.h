#pragma once
// The crate of --crate at a program's start: the CA and token files read, control of the
// crate taken, and what the server serves said as the readouts' source.

#include <memory>
#include <string>

#include "net_crate/crate_module.h"
#include "net_crate/remote_link.h"
#include "state/state.h"

namespace net {

// The link, or nothing with a message "NAME: ..." on standard error and *status set: 2 for a
// file refused, 7 for a server not reached or refusing control. Later failures are said on
// standard error as they happen, "NAME: the crate at HOST:PORT: why".
std::unique_ptr<RemoteLink> connect_crate(const std::string& name, const CrateChoice& choice,
                                          RecordSource* source, int* status);

}  // namespace net
