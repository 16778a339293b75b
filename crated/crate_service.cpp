/*
 * Each stream runs in Session(): it is admitted, must open a session, and then has its requests
 * read, served and answered one after another. serve() marks each request as begun and done with
 * the control, and passes it to cycle(), command() or run_list(), which check it before they lock
 * the crate. The streams share the list of places, the control and the link, each behind a mutex
 * of its own.
 */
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

  // The clock starts afresh here with the step's own limit, so time spent before this call does
  // not count against it.
  void begin(size_t, const camac::ListStep& step) override {
    start_ = std::chrono::steady_clock::now();
    limit_ = std::chrono::milliseconds(step.limit_ms);
  }
  std::optional<camac::ListEnd> between_polls() override {
    // Cancellation is looked at before the limit, so a wait whose client has gone ends as
    // abandoned even if its time has also run out.
    if (context_->IsCancelled()) return camac::ListEnd::kAbandoned;
    const auto waited = std::chrono::steady_clock::now() - start_;
    if (waited >= limit_) return camac::ListEnd::kTimeLimit;
    // Polls run back to back for the first millisecond and about a millisecond apart after it, so
    // a wait can overrun its limit by roughly one sleep.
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

// A stream let in: the token right, and a place among the streams at once, made by ending
// one silent for the let-go time when they are all taken (a controller gone without a word
// keeps none for good).
class CrateService::Admission {
 public:
  // Leaves either a place in the list with admitted_ set, or a failing status_ and no place; the
  // caller must look at ok() before going on.
  Admission(CrateService& service, grpc::ServerContext* context) : service_(service) {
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
    const std::lock_guard lock(service_.places_mutex_);
    const auto now = std::chrono::steady_clock::now();
    int taken = 0;
    auto silent = service_.places_.end();
    for (auto place = service_.places_.begin(); place != service_.places_.end(); ++place) {
      // A stream ended to make room stays in the list until its own Admission goes, but no longer
      // counts as taken.
      if (place->context == nullptr) continue;
      ++taken;
      // Only a stream with no request at the crate can be chosen, and of those the longest silent.
      // With a let-go time of 10 s and streams silent for 12 s and 15 s, the second is picked.
      if (!place->busy && now - place->last >= service_.settings_.let_go &&
          (silent == service_.places_.end() || place->last < silent->last)) {
        silent = place;
      }
    }
    if (taken >= service_.settings_.max_in_flight) {
      if (silent == service_.places_.end()) {
        status_ = Status(StatusCode::RESOURCE_EXHAUSTED,
                         "more than " + std::to_string(service_.settings_.max_in_flight) +
                             " streams at once");
        return;
      }
      // Cancelling makes the other stream's pending Read fail, so its Session() returns. Its
      // context is still alive here, because its place is erased under this same mutex before that
      // call ends.
      silent->context->TryCancel();
      silent->context = nullptr;
    }
    // A std::list keeps this iterator valid while other streams add and erase their places. The
    // silence is counted from now, so a stream that never sends Open can lose its place too.
    place_ = service_.places_.insert(service_.places_.end(), Place{context, now});
    admitted_ = true;
  }
  ~Admission() {
    // A refused stream never set place_, so there is nothing to erase.
    if (!admitted_) return;
    const std::lock_guard lock(service_.places_mutex_);
    service_.places_.erase(place_);
  }
  Admission(const Admission&) = delete;
  Admission& operator=(const Admission&) = delete;

  bool ok() const { return status_.ok(); }
  const Status& status() const { return status_; }
  // A request of the stream is at the crate, or answered.
  void busy(bool on) {
    const std::lock_guard lock(service_.places_mutex_);
    place_->busy = on;
    place_->last = std::chrono::steady_clock::now();
  }

 private:
  CrateService& service_;
  Status status_;
  bool admitted_ = false;
  std::list<Place>::iterator place_;
};

Status CrateService::Session(grpc::ServerContext* context,
                             grpc::ServerReaderWriter<wire::Reply, wire::Request>* stream) {
  // Held for the whole call, so that every return below gives the place back.
  Admission admission(*this, context);
  if (!admission.ok()) return admission.status();
  wire::Request request;
  if (!stream->Read(&request)) return Status::OK;
  if (request.call_case() != wire::Request::kOpen) {
    return Status(StatusCode::INVALID_ARGUMENT, "a session begins with Open");
  }
  std::string why;
  // The client sends the session it had before, so a broken connection can take up the same
  // control on a new stream.
  const std::optional<uint64_t> session = control_.open(request.open().session(), &why);
  if (!session) return Status(StatusCode::FAILED_PRECONDITION, why);
  wire::Reply reply;
  wire::OpenReply& opened = *reply.mutable_open();
  opened.set_session(*session);
  opened.set_source(settings_.source);
  opened.set_sim_signal(settings_.sim_signal);
  if (settings_.sim_seed) opened.set_sim_seed(*settings_.sim_seed);
  bool writing = stream->Write(reply);
  while (writing) {
    // Marks the stream silent while it waits in Read, where it may be ended for another; from the
    // next line's success until the reply is written it is busy and cannot be.
    admission.busy(false);
    if (!stream->Read(&request)) break;
    admission.busy(true);
    reply.Clear();
    // A refused request ends the stream without close(), so the session keeps control until the
    // let-go time passes, and the client may open again with it.
    if (const Status status = serve(*session, context, request, &reply); !status.ok()) {
      return status;
    }
    writing = stream->Write(reply);
  }
  // The client that ends its writes gives control back; one that vanished keeps it for the
  // let-go time, to take it up again.
  if (!context->IsCancelled()) control_.close(*session);
  return Status::OK;
}

Status CrateService::serve(uint64_t session, grpc::ServerContext* context,
                           const wire::Request& request, wire::Reply* reply) {
  // Asked for each request, because a stream can stay open after its session has lost control to
  // another.
  if (!control_.begin(session)) {
    return Status(StatusCode::NOT_FOUND,
                  "the crate was let go to another client: take control again (Open)");
  }
  // Made only once begin() has succeeded, and its destructor runs on each return below, so the
  // count of calls goes back down whatever the outcome.
  struct Done {
    Control& control;
    uint64_t session;
    ~Done() { control.done(session); }
  } done{control_, session};
  switch (request.call_case()) {
    case wire::Request::kCycle:
      return cycle(request.cycle(), reply->mutable_cycle());
    case wire::Request::kCommand:
      return command(request.command(), reply->mutable_command());
    case wire::Request::kList:
      return run_list(context, request.list(), reply->mutable_list());
    case wire::Request::kOpen:
      return Status(StatusCode::INVALID_ARGUMENT, "a session is opened once, first");
    default:
      return Status(StatusCode::INVALID_ARGUMENT, "a request of no kind");
  }
}

Status CrateService::cycle(const wire::CycleRequest& request, wire::CycleReply* reply) {
  // Checked before the casts below narrow the values to 16 bits, and before the lock, so a bad
  // request does not wait for the crate.
  if (const std::string bad = net::bad_cycle(request.crate(), request.n(), request.a(),
                                             request.f(), request.data());
      !bad.empty()) {
    return Status(StatusCode::INVALID_ARGUMENT, bad);
  }
  const auto crate = static_cast<int16_t>(request.crate());
  const auto N = static_cast<int16_t>(request.n());
  const auto A = static_cast<int16_t>(request.a());
  const auto F = static_cast<int16_t>(request.f());
  const std::lock_guard lock(crate_);
  const camac::CycleReply got =
      request.no_data()
          ? settings_.link->naf(crate, N, A, F)
          : settings_.link->cycle(crate, N, A, F, static_cast<uint16_t>(request.data()));
  reply->set_response(static_cast<uint16_t>(got.response));
  reply->set_data(got.data);
  reply->set_answered(got.answered);
  return Status::OK;
}

Status CrateService::command(const wire::CommandRequest& request, wire::CommandReply* reply) {
  // A command carries only a crate number; the zeros fill the places of the other values in the
  // shared check.
  if (const std::string bad = net::bad_cycle(request.crate(), 0, 0, 0, 0); !bad.empty()) {
    return Status(StatusCode::INVALID_ARGUMENT, bad);
  }
  const auto crate = static_cast<int16_t>(request.crate());
  CrateLink& link = *settings_.link;
  const std::lock_guard lock(crate_);
  switch (request.command()) {
    case wire::COMMAND_INITIALISE:
      reply->set_answered(link.initialise(crate));
      return Status::OK;
    case wire::COMMAND_CLEAR:
      reply->set_answered(link.clear(crate));
      return Status::OK;
    // Both commands make the same call, and the comparison turns them into on or off.
    case wire::COMMAND_INHIBIT_ON:
    case wire::COMMAND_INHIBIT_OFF:
      reply->set_answered(link.set_inhibit(crate, request.command() == wire::COMMAND_INHIBIT_ON));
      return Status::OK;
    default:
      return Status(StatusCode::INVALID_ARGUMENT,
                    "no command " + std::to_string(request.command()));
  }
}

Status CrateService::run_list(grpc::ServerContext* context, const wire::ListRequest& request,
                              wire::ListReply* reply) {
  std::string why;
  const std::optional<camac::CycleList> list = net::list_of(request, settings_.bounds, &why);
  if (!list) return Status(StatusCode::INVALID_ARGUMENT, why);
  // The waits' clock starts only in begin(), so time spent queueing for the crate below is not
  // taken from a step's limit.
  ServerWaits waits(context);
  // Held for the whole list, its waits included, so no other request's cycle can fall between its
  // steps.
  const std::lock_guard lock(crate_);
  net::put_result(
      *list, settings_.link->run_list(static_cast<int16_t>(request.crate()), *list, waits),
      reply);
  return Status::OK;
}

}  // namespace crated
