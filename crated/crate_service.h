#pragma once
// The crate served over gRPC (net_crate/crate.proto): every call checked for the token, the
// bounds and the controlling session before it reaches the link, and refused with its reason
// otherwise. One call at the crate at a time.

#include <grpcpp/grpcpp.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "camac/crate_link.h"
#include "crated/control.h"
#include "net_crate/crate.grpc.pb.h"
#include "net_crate/list_wire.h"

namespace crated {

namespace wire = camview::crate::v1;

struct ServiceSettings {
  CrateLink* link = nullptr;  // not owned
  wire::Source source = wire::SOURCE_SIMULATED;
  std::string token;  // asked of every call; empty: none asked
  net::ListBounds bounds;
  std::chrono::milliseconds let_go{10000};
  int max_in_flight = 4;
};

class CrateService final : public wire::Crate::Service {
 public:
  explicit CrateService(const ServiceSettings& settings)
      : settings_(settings), control_(settings.let_go) {}

  grpc::Status Open(grpc::ServerContext* context, const wire::OpenRequest* request,
                    wire::OpenReply* reply) override;
  grpc::Status Cycle(grpc::ServerContext* context, const wire::CycleRequest* request,
                     wire::CycleReply* reply) override;
  grpc::Status Command(grpc::ServerContext* context, const wire::CommandRequest* request,
                       wire::CommandReply* reply) override;
  grpc::Status RunList(grpc::ServerContext* context, const wire::ListRequest* request,
                       wire::ListReply* reply) override;
  grpc::Status Close(grpc::ServerContext* context, const wire::CloseRequest* request,
                     wire::CloseReply* reply) override;

 private:
  class Admission;

  ServiceSettings settings_;
  Control control_;
  std::atomic<int> in_flight_{0};
  std::mutex crate_;
};

}  // namespace crated
