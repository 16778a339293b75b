#pragma once
// The gRPC server of a crate service, with the server's bounds: messages of at most 1 MiB
// either way, a few threads (one crate, one client in control).

#include <grpcpp/grpcpp.h>

#include <memory>
#include <string>

#include "crated/crate_service.h"

namespace crated {

inline constexpr int kLongestMessage = 1 << 20;

// Listening on `address` ("127.0.0.1:0" takes any free port, written to *port); null when
// it cannot.
std::unique_ptr<grpc::Server> start_server(CrateService& service, const std::string& address,
                                           const std::shared_ptr<grpc::ServerCredentials>& credentials,
                                           int* port);

}  // namespace crated
