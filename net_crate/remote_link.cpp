#include "net_crate/remote_link.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>

#include "net_crate/crate.grpc.pb.h"
#include "net_crate/list_wire.h"
#include "net_crate/token.h"

namespace net {
namespace {

namespace wire = camview::crate::v1;
using Clock = std::chrono::system_clock;

// While a list runs, the program looks at its keyboard this often (Esc ends the wait).
constexpr std::chrono::milliseconds kKeyboardLook{10};

std::shared_ptr<grpc::Channel> channel_to(const RemoteOptions& options) {
  grpc::ChannelArguments args;
  // A server restarted is found again within a second, not after minutes of back-off.
  args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, 100);
  args.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, 100);
  args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, 1000);
  // A record of 4,096 words is some 12 kB; nothing the server says is near this.
  args.SetMaxReceiveMessageSize(1 << 20);
  std::shared_ptr<grpc::ChannelCredentials> credentials = grpc::InsecureChannelCredentials();
  if (!options.ca_pem.empty()) {
    grpc::SslCredentialsOptions ssl;
    ssl.pem_root_certs = options.ca_pem;
    credentials = grpc::SslCredentials(ssl);
  }
  return grpc::CreateCustomChannel(options.target, credentials, args);
}

std::string reason(const grpc::Status& status) {
  switch (status.error_code()) {
    case grpc::StatusCode::UNAVAILABLE:
      return "the server cannot be reached (" + status.error_message() + ")";
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return "the server did not answer in time";
    default:
      return status.error_message();
  }
}

int32_t waits_ms(const camac::CycleList& list) {
  int64_t total = 0;
  for (const camac::ListStep& step : list) {
    if (camac::is_wait(step.kind)) total += step.limit_ms;
  }
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - kCallTimeMs));
}

}  // namespace

struct RemoteLink::Wire {
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<wire::Crate::Stub> stub;
  // The lists' calls complete here: one queue for the link's life, as making one costs more
  // than a call on the loopback.
  grpc::CompletionQueue queue;

  ~Wire() {
    queue.Shutdown();
    void* tag = nullptr;
    bool ok = false;
    while (queue.Next(&tag, &ok)) {
    }
  }

  void prepare(grpc::ClientContext* context, const std::string& token, int32_t ms) {
    context->set_deadline(Clock::now() + std::chrono::milliseconds(ms));
    if (!token.empty()) context->AddMetadata(kTokenMetadata, token);
  }
};

RemoteLink::RemoteLink(const RemoteOptions& options, std::function<void(const std::string&)> tell)
    : wire_(std::make_unique<Wire>()), tell_(std::move(tell)), token_(options.token) {
  wire_->channel = channel_to(options);
  wire_->stub = wire::Crate::NewStub(wire_->channel);
}

RemoteLink::~RemoteLink() {
  if (session_ == 0) return;
  // Control given back at once, so that another client need not wait for it to be let go.
  grpc::ClientContext context;
  wire_->prepare(&context, token_, 500);
  wire::CloseRequest request;
  request.set_session(session_);
  wire::CloseReply reply;
  wire_->stub->Close(&context, request, &reply);
}

bool RemoteLink::open(std::string* why) {
  grpc::ClientContext context;
  wire_->prepare(&context, token_, kCallTimeMs);
  // A server restarted, or a link back from a partition, is waited for, up to the deadline.
  context.set_wait_for_ready(true);
  wire::OpenRequest request;
  request.set_session(session_);
  wire::OpenReply reply;
  const grpc::Status status = wire_->stub->Open(&context, request, &reply);
  if (status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
    *why = "no server answered within " + std::to_string(kCallTimeMs / 1000) + " s";
    return false;
  }
  if (!status.ok()) {
    *why = reason(status);
    return false;
  }
  session_ = reply.session();
  source_ = reply.source() == wire::SOURCE_CARD ? RemoteSource::kCard : RemoteSource::kSimulated;
  reopen_ = false;
  return true;
}

template <typename Call>
bool RemoteLink::with_session(Call call) {
  for (int attempt = 0;; ++attempt) {
    std::string why;
    if (reopen_ && !open(&why)) {
      failed(why);
      return false;
    }
    const grpc::Status status = call();
    // A server restarted knows no session: take control again, once, and call again.
    if (status.error_code() == grpc::StatusCode::NOT_FOUND && attempt == 0) {
      reopen_ = true;
      continue;
    }
    if (!status.ok()) {
      failed(reason(status));
      return false;
    }
    return true;
  }
}

void RemoteLink::failed(const std::string& why) {
  reopen_ = true;
  if (!failing_ && tell_) tell_(why);
  failing_ = true;
}

camac::CycleReply RemoteLink::one_cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                        uint16_t data, bool no_data) {
  wire::CycleRequest request;
  request.set_crate(crate);
  request.set_n(N);
  request.set_a(A);
  request.set_f(F);
  request.set_data(data);
  request.set_no_data(no_data);
  wire::CycleReply reply;
  const bool called = with_session([&] {
    grpc::ClientContext context;
    wire_->prepare(&context, token_, kCallTimeMs);
    request.set_session(session_);
    return wire_->stub->Cycle(&context, request, &reply);
  });
  if (!called) return {0, 0, false};
  answered();
  return {static_cast<int16_t>(reply.response() & 0xFF), static_cast<uint16_t>(reply.data()),
          reply.answered()};
}

camac::CycleReply RemoteLink::cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                    uint16_t data) {
  return one_cycle(crate, N, A, F, data, false);
}

camac::CycleReply RemoteLink::naf(int16_t crate, int16_t N, int16_t A, int16_t F) {
  return one_cycle(crate, N, A, F, 0, true);
}

bool RemoteLink::command(int16_t crate, int command) {
  wire::CommandRequest request;
  request.set_crate(crate);
  request.set_command(static_cast<wire::Command>(command));
  wire::CommandReply reply;
  const bool called = with_session([&] {
    grpc::ClientContext context;
    wire_->prepare(&context, token_, kCallTimeMs);
    request.set_session(session_);
    return wire_->stub->Command(&context, request, &reply);
  });
  if (!called) return false;
  answered();
  return reply.answered();
}

bool RemoteLink::initialise(int16_t crate) {
  return command(crate, wire::COMMAND_INITIALISE);
}

bool RemoteLink::clear(int16_t crate) {
  return command(crate, wire::COMMAND_CLEAR);
}

bool RemoteLink::set_inhibit(int16_t crate, bool on) {
  return command(crate, on ? wire::COMMAND_INHIBIT_ON : wire::COMMAND_INHIBIT_OFF);
}

camac::ListResult RemoteLink::run_list(int16_t crate, const camac::CycleList& list,
                                       camac::ListWaits& waits) {
  camac::ListResult lost;
  lost.end = camac::ListEnd::kNoAnswer;
  wire::ListRequest request;
  request.set_crate(crate);
  put_list(list, &request);
  wire::ListReply reply;
  bool abandoned = false;
  const bool called = with_session([&] {
    request.set_session(session_);
    return list_call(request, list, waits, &reply, &abandoned);
  });
  if (abandoned) {
    answered();
    camac::ListResult result;
    result.end = camac::ListEnd::kAbandoned;
    return result;
  }
  if (!called) return lost;
  std::string why;
  std::optional<camac::ListResult> result = result_of(reply, list, &why);
  if (!result) {
    failed(why);
    return lost;
  }
  answered();
  return std::move(*result);
}

grpc::Status RemoteLink::list_call(const camview::crate::v1::ListRequest& request,
                                   const camac::CycleList& list, camac::ListWaits& waits,
                                   camview::crate::v1::ListReply* reply, bool* abandoned) {
  grpc::ClientContext context;
  wire_->prepare(&context, token_, waits_ms(list) + kCallTimeMs);
  grpc::CompletionQueue& queue = wire_->queue;
  grpc::Status status;
  const auto call = wire_->stub->AsyncRunList(&context, request, &queue);
  int done_tag = 0;
  call->Finish(reply, &status, &done_tag);

  // The user may end the list's waits as those of a readout beside the program: the first
  // wait stands for them all, the server keeping each one's own limit.
  const auto first_wait = std::find_if(list.begin(), list.end(), [](const camac::ListStep& s) {
    return camac::is_wait(s.kind);
  });
  const bool waiting = first_wait != list.end();
  if (waiting) waits.begin(static_cast<size_t>(first_wait - list.begin()), *first_wait);
  for (;;) {
    void* tag = nullptr;
    bool ok = false;
    const auto next = queue.AsyncNext(&tag, &ok, Clock::now() + kKeyboardLook);
    // The call's own completion is the one event the queue carries.
    if (next == grpc::CompletionQueue::GOT_EVENT && tag == &done_tag) break;
    if (!waiting || *abandoned) continue;
    if (waits.between_polls() == camac::ListEnd::kAbandoned) {
      *abandoned = true;
      context.TryCancel();
    }
  }
  if (waiting) waits.finish();
  // The call the user ended is no failure of the link.
  return *abandoned ? grpc::Status::OK : status;
}

}  // namespace net
