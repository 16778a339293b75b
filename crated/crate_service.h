#pragma once
// The crate served over gRPC (net_crate/crate.proto): a session's stream checked for the
// token and the bounds on streams, each request for the controlling session and its own
// bounds before it reaches the link, and refused with its reason otherwise. One request at
// the crate at a time.

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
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
  // The simulated crate's signal and seed, told to the client for its runs.
  std::string sim_signal;
  std::optional<uint32_t> sim_seed;
  std::string token;  // asked of every stream; empty: none asked
  net::ListBounds bounds;
  std::chrono::milliseconds let_go{10000};
  // Streams at once. When all are taken, one silent for the let-go time gives up its place.
  int max_in_flight = 4;
};

class CrateService final : public wire::Crate::Service {
 public:
  explicit CrateService(const ServiceSettings& settings)
      : settings_(settings), control_(settings.let_go) {}

  grpc::Status Session(grpc::ServerContext* context,
                       grpc::ServerReaderWriter<wire::Reply, wire::Request>* stream) override;

 private:
  class Admission;
  // A stream let in: when it last asked or was answered, and whether a request of it is at
  // the crate now. `context` is null once it was ended to make room.
  struct Place {
    grpc::ServerContext* context;
    std::chrono::steady_clock::time_point last;
    bool busy = false;
  };

  grpc::Status serve(uint64_t session, grpc::ServerContext* context, const wire::Request& request,
                     wire::Reply* reply);
  grpc::Status cycle(const wire::CycleRequest& request, wire::CycleReply* reply);
  grpc::Status command(const wire::CommandRequest& request, wire::CommandReply* reply);
  grpc::Status run_list(grpc::ServerContext* context, const wire::ListRequest& request,
                        wire::ListReply* reply);

  ServiceSettings settings_;
  Control control_;
  std::mutex places_mutex_;
  std::list<Place> places_;
  std::mutex crate_;
};

}  // namespace crated
