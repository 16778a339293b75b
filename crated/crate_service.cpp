#include "crated/crate_service.h"

#include <optional>
#include <thread>

#include "net_crate/token.h"

namespace crated {
namespace {

using grpc::Status;
using grpc::StatusCode;

// A wait at the server: the client going away ends it as Esc would, and its limit as the
// readout's own; a module that answers at once is caught without delay, one that takes its
// time costs no whole core.
class ServerWaits final : public camac::ListWaits {
 public:
  explicit ServerWaits(grpc::ServerContext* context) : context_(context) {}

  void begin(size_t, const camac::ListStep& step) override {
    start_ = std::chrono::steady_clock::now();
    limit_ = std::chrono::milliseconds(step.limit_ms);
  }
  std::optional<camac::ListEnd> between_polls() override {
    if (context_->IsCancelled()) return camac::ListEnd::kAbandoned;
    const auto waited = std::chrono::steady_clock::now() - start_;
    if (waited >= limit_) return camac::ListEnd::kTimeLimit;
    if (waited >= std::chrono::milliseconds(1)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }
  void finish() override {}

 private:
  grpc::ServerContext* context_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::milliseconds limit_{0};
};

}  // namespace

// A call let in: the token right, within the calls in flight and, for a session's call, of
// the client in control, which it keeps while the call lasts.
class CrateService::Admission {
 public:
  Admission(CrateService& service, grpc::ServerContext* context, std::optional<uint64_t> session)
      : service_(service) {
    ++service_.in_flight_;
    if (!service_.settings_.token.empty()) {
      const auto& metadata = context->client_metadata();
      const auto given = metadata.find(net::kTokenMetadata);
      const std::string_view token =
          given == metadata.end() ? std::string_view()
                                  : std::string_view(given->second.data(), given->second.size());
      if (!net::same_token(token, service_.settings_.token)) {
        status_ = Status(StatusCode::UNAUTHENTICATED, "no token, or not the crate's token");
        return;
      }
    }
    if (service_.in_flight_ > service_.settings_.max_in_flight) {
      status_ = Status(StatusCode::RESOURCE_EXHAUSTED,
                       "more than " + std::to_string(service_.settings_.max_in_flight) +
                           " calls at once");
      return;
    }
    if (session && !service_.control_.begin(*session)) {
      status_ = Status(StatusCode::NOT_FOUND,
                       "no such session: take control of the crate first (Open)");
      return;
    }
    session_ = session;
  }
  ~Admission() {
    if (session_) service_.control_.done(*session_);
    --service_.in_flight_;
  }
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }

 private:
  CrateService& service_;
  Status status_;
  std::optional<uint64_t> session_;
};

Status CrateService::Open(grpc::ServerContext* context, const wire::OpenRequest* request,
                          wire::OpenReply* reply) {
  const Admission admission(*this, context, std::nullopt);
  if (!admission.ok()) return admission.status();
  std::string why;
  const std::optional<uint64_t> session = control_.open(request->session(), &why);
  if (!session) return Status(StatusCode::FAILED_PRECONDITION, why);
  reply->set_session(*session);
  reply->set_source(settings_.source);
  return Status::OK;
}

Status CrateService::Cycle(grpc::ServerContext* context, const wire::CycleRequest* request,
                           wire::CycleReply* reply) {
  const Admission admission(*this, context, request->session());
  if (!admission.ok()) return admission.status();
  if (const std::string bad = net::bad_cycle(request->crate(), request->n(), request->a(),
                                             request->f(), request->data());
      !bad.empty()) {
    return Status(StatusCode::INVALID_ARGUMENT, bad);
  }
  const auto crate = static_cast<int16_t>(request->crate());
  const auto N = static_cast<int16_t>(request->n());
  const auto A = static_cast<int16_t>(request->a());
  const auto F = static_cast<int16_t>(request->f());
  const std::lock_guard lock(crate_);
  const camac::CycleReply got =
      request->no_data()
          ? settings_.link->naf(crate, N, A, F)
          : settings_.link->cycle(crate, N, A, F, static_cast<uint16_t>(request->data()));
  reply->set_response(static_cast<uint16_t>(got.response));
  reply->set_data(got.data);
  reply->set_answered(got.answered);
  return Status::OK;
}

Status CrateService::Command(grpc::ServerContext* context, const wire::CommandRequest* request,
                             wire::CommandReply* reply) {
  const Admission admission(*this, context, request->session());
  if (!admission.ok()) return admission.status();
  if (const std::string bad = net::bad_cycle(request->crate(), 0, 0, 0, 0); !bad.empty()) {
    return Status(StatusCode::INVALID_ARGUMENT, bad);
  }
  const auto crate = static_cast<int16_t>(request->crate());
  CrateLink& link = *settings_.link;
  const std::lock_guard lock(crate_);
  switch (request->command()) {
    case wire::COMMAND_INITIALISE:
      reply->set_answered(link.initialise(crate));
      return Status::OK;
    case wire::COMMAND_CLEAR:
      reply->set_answered(link.clear(crate));
      return Status::OK;
    case wire::COMMAND_INHIBIT_ON:
    case wire::COMMAND_INHIBIT_OFF:
      reply->set_answered(link.set_inhibit(crate, request->command() == wire::COMMAND_INHIBIT_ON));
      return Status::OK;
    default:
      return Status(StatusCode::INVALID_ARGUMENT,
                    "no command " + std::to_string(request->command()));
  }
}

Status CrateService::RunList(grpc::ServerContext* context, const wire::ListRequest* request,
                             wire::ListReply* reply) {
  const Admission admission(*this, context, request->session());
  if (!admission.ok()) return admission.status();
  std::string why;
  const std::optional<camac::CycleList> list = net::list_of(*request, settings_.bounds, &why);
  if (!list) return Status(StatusCode::INVALID_ARGUMENT, why);
  ServerWaits waits(context);
  const std::lock_guard lock(crate_);
  net::put_result(
      *list, settings_.link->run_list(static_cast<int16_t>(request->crate()), *list, waits),
      reply);
  return Status::OK;
}

Status CrateService::Close(grpc::ServerContext* context, const wire::CloseRequest* request,
                           wire::CloseReply*) {
  const Admission admission(*this, context, std::nullopt);
  if (!admission.ok()) return admission.status();
  control_.close(request->session());
  return Status::OK;
}

}  // namespace crated
