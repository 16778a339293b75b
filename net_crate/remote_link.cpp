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
  // No pings to estimate the link's bandwidth after each record: their timers keep gRPC's
  // timer threads waking while the program waits for a key.
  args.SetInt(GRPC_ARG_HTTP2_BDP_PROBE, 0);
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
  // The stream's operations complete here: one queue for the link's life.
  grpc::CompletionQueue queue;
  // The session's stream, while there is one.
  std::unique_ptr<grpc::ClientContext> context;
  std::unique_ptr<grpc::ClientAsyncReaderWriter<wire::Request, wire::Reply>> stream;

  ~Wire() {
    queue.Shutdown();
    void* tag = nullptr;
    bool ok = false;
    while (queue.Next(&tag, &ok)) {
    }
  }

  // The outcome of operations awaited on the stream.
  struct Awaited {
    bool ok = true;          // each of them succeeded
    bool late = false;       // the time ran out, and the stream was cancelled
    bool abandoned = false;  // the user ended the wait, and the stream was cancelled
  };
  // Waits for `operations` to complete until `deadline`, looking at the user's keyboard
  // meanwhile when there are `waits`.
  Awaited await(int operations, Clock::time_point deadline, camac::ListWaits* waits) {
    Awaited awaited;
    bool cancelled = false;
    while (operations > 0) {
      void* tag = nullptr;
      bool ok = false;
      // Once cancelled, every operation completes at once.
      const Clock::time_point until =
          cancelled ? Clock::time_point::max()
                    : (waits != nullptr ? std::min(deadline, Clock::now() + kKeyboardLook)
                                        : deadline);
      const auto next = queue.AsyncNext(&tag, &ok, until);
      if (next == grpc::CompletionQueue::GOT_EVENT) {
        --operations;
        awaited.ok = awaited.ok && ok;
        continue;
      }
      if (next != grpc::CompletionQueue::TIMEOUT || cancelled) continue;
      if (Clock::now() >= deadline) {
        awaited.late = true;
      } else if (waits != nullptr && waits->between_polls() == camac::ListEnd::kAbandoned) {
        awaited.abandoned = true;
      } else {
        continue;
      }
      context->TryCancel();
      cancelled = true;
    }
    return awaited;
  }
};

namespace {

// Every operation on the stream is told apart by the count of those awaited alone.
int tag_of_every_operation = 0;
void* const kTag = &tag_of_every_operation;

}  // namespace

RemoteLink::RemoteLink(const RemoteOptions& options, std::function<void(const std::string&)> tell)
    : wire_(std::make_unique<Wire>()), tell_(std::move(tell)), token_(options.token) {
  wire_->channel = channel_to(options);
  wire_->stub = wire::Crate::NewStub(wire_->channel);
}

RemoteLink::~RemoteLink() {
  // Control given back at once, so that another client need not wait for it to be let go.
  if (wire_->stream) end_stream(End::kGiveBack);
}

grpc::Status RemoteLink::end_stream(End how) {
  Wire& w = *wire_;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(500);
  if (how == End::kGiveBack) {
    w.stream->WritesDone(kTag);
    w.await(1, deadline, nullptr);
  }
  // Cancelled after the server ended it, a stream would say it was cancelled, not why.
  if (how == End::kCancel) w.context->TryCancel();
  grpc::Status status;
  w.stream->Finish(&status, kTag);
  w.await(1, deadline, nullptr);
  w.stream.reset();
  w.context.reset();
  return status;
}

bool RemoteLink::open(std::string* why) {
  Wire& w = *wire_;
  if (w.stream) end_stream(End::kCancel);
  w.context = std::make_unique<grpc::ClientContext>();
  if (!token_.empty()) w.context->AddMetadata(kTokenMetadata, token_);
  // A server restarted, or a link back from a partition, is waited for, up to the time of
  // a call.
  w.context->set_wait_for_ready(true);
  w.stream = w.stub->PrepareAsyncSession(w.context.get(), &w.queue);
  w.stream->StartCall(kTag);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallTimeMs);
  wire::Request request;
  request.mutable_open()->set_session(session_);
  wire::Reply reply;
  Wire::Awaited started = w.await(1, deadline, nullptr);
  if (started.ok) {
    w.stream->Write(request, kTag);
    w.stream->Read(&reply, kTag);
    started = w.await(2, deadline, nullptr);
  }
  if (!started.ok) {
    const grpc::Status status = end_stream(End::kEnded);
    *why = started.late ? "no server answered within " + std::to_string(kCallTimeMs / 1000) + " s"
                        : reason(status);
    return false;
  }
  if (!reply.has_open()) {
    end_stream(End::kCancel);
    *why = "the server's answer does not fit the request";
    return false;
  }
  const wire::OpenReply& opened = reply.open();
  session_ = opened.session();
  RemoteCrate served;
  served.source = opened.source() == wire::SOURCE_CARD ? RemoteSource::kCard
                                                        : RemoteSource::kSimulated;
  served.sim_signal = opened.sim_signal();
  if (opened.has_sim_seed()) served.sim_seed = opened.sim_seed();
  served_ = served;
  return true;
}

grpc::Status RemoteLink::exchange(const wire::Request& request, wire::Reply* reply, int32_t ms,
                                  camac::ListWaits* waits, bool* abandoned) {
  Wire& w = *wire_;
  w.stream->Write(request, kTag);
  w.stream->Read(reply, kTag);
  const Wire::Awaited awaited =
      w.await(2, Clock::now() + std::chrono::milliseconds(ms), waits);
  if (awaited.ok && !awaited.late && !awaited.abandoned) return grpc::Status::OK;
  // The stream is over: what its end said is why, unless it was ended here.
  const grpc::Status status = end_stream(End::kEnded);
  if (awaited.abandoned) {
    *abandoned = true;
    return grpc::Status::OK;
  }
  if (awaited.late) return {grpc::StatusCode::DEADLINE_EXCEEDED, "late"};
  return status;
}

bool RemoteLink::call(const wire::Request& request, wire::Reply* reply, int32_t ms,
                      camac::ListWaits* waits, bool* abandoned) {
  for (int attempt = 0;; ++attempt) {
    std::string why;
    if (!wire_->stream && !open(&why)) {
      failed(why);
      return false;
    }
    const grpc::Status status = exchange(request, reply, ms, waits, abandoned);
    // A server restarted knows no session: take control again, once, and call again.
    if (status.error_code() == grpc::StatusCode::NOT_FOUND && attempt == 0) continue;
    if (!status.ok()) {
      failed(reason(status));
      return false;
    }
    if (abandoned != nullptr && *abandoned) return true;
    // A reply's kind has the number of its request's.
    if (reply->answer_case() != static_cast<wire::Reply::AnswerCase>(request.call_case())) {
      failed("the server's answer does not fit the request");
      return false;
    }
    return true;
  }
}

void RemoteLink::failed(const std::string& why) {
  if (wire_->stream) end_stream(End::kCancel);
  if (!failing_ && tell_) tell_(why);
  failing_ = true;
}

camac::CycleReply RemoteLink::one_cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                        uint16_t data, bool no_data) {
  wire::Request request;
  wire::CycleRequest& cycle = *request.mutable_cycle();
  cycle.set_crate(crate);
  cycle.set_n(N);
  cycle.set_a(A);
  cycle.set_f(F);
  cycle.set_data(data);
  cycle.set_no_data(no_data);
  wire::Reply reply;
  if (!call(request, &reply, kCallTimeMs)) return {0, 0, false};
  answered();
  const wire::CycleReply& got = reply.cycle();
  return {static_cast<int16_t>(got.response() & 0xFF), static_cast<uint16_t>(got.data()),
          got.answered()};
}

camac::CycleReply RemoteLink::cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                                    uint16_t data) {
  return one_cycle(crate, N, A, F, data, false);
}

camac::CycleReply RemoteLink::naf(int16_t crate, int16_t N, int16_t A, int16_t F) {
  return one_cycle(crate, N, A, F, 0, true);
}

bool RemoteLink::command(int16_t crate, int command) {
  wire::Request request;
  request.mutable_command()->set_crate(crate);
  request.mutable_command()->set_command(static_cast<wire::Command>(command));
  wire::Reply reply;
  if (!call(request, &reply, kCallTimeMs)) return false;
  answered();
  return reply.command().answered();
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
  wire::Request request;
  request.mutable_list()->set_crate(crate);
  put_list(list, request.mutable_list());
  wire::Reply reply;
  bool abandoned = false;
  // The user may end the list's waits as those of a readout beside the program: the first
  // wait stands for them all, the server keeping each one's own limit.
  const auto first_wait = std::find_if(list.begin(), list.end(), [](const camac::ListStep& s) {
    return camac::is_wait(s.kind);
  });
  const bool waiting = first_wait != list.end();
  if (waiting) waits.begin(static_cast<size_t>(first_wait - list.begin()), *first_wait);
  const bool called =
      call(request, &reply, waits_ms(list) + kCallTimeMs, waiting ? &waits : nullptr, &abandoned);
  if (waiting) waits.finish();
  if (abandoned) {
    // The call the user ended is no failure of the link.
    answered();
    camac::ListResult result;
    result.end = camac::ListEnd::kAbandoned;
    return result;
  }
  if (!called) return lost;
  std::string why;
  std::optional<camac::ListResult> result = result_of(reply.list(), list, &why);
  if (!result) {
    failed(why);
    return lost;
  }
  answered();
  return std::move(*result);
}

}  // namespace net
