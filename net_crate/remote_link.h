#pragma once
// The crate served by camview-crated on another machine, as a link: one stream for the
// session, each cycle a message each way, and a list of cycles (a whole readout) one
// message each way with its waits run at the server. The first call takes control of the
// crate; a call after the server was lost or restarted takes it again, so a readout after a
// restart goes through.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "camac/crate_link.h"

namespace grpc {
class Status;
}
namespace camview::crate::v1 {
class Request;
class Reply;
}  // namespace camview::crate::v1

namespace net {

struct RemoteOptions {
  std::string target;       // HOST:PORT
  std::string ca_pem;       // TLS, checking the server against this CA; empty: no TLS
  std::string token;        // sent with every call; empty: none
};

// What the server's crate is.
enum class RemoteSource { kSimulated, kCard };
// And, for the simulated crate, what makes its records: its signal's name and seed.
struct RemoteCrate {
  RemoteSource source = RemoteSource::kSimulated;
  std::string sim_signal;
  std::optional<uint32_t> sim_seed;
};

// How long a cycle, or a list beyond its waits, may take before the crate is taken for one
// that did not answer.
inline constexpr int32_t kCallTimeMs = 2000;

class RemoteLink final : public CrateLink {
 public:
  // `tell` receives why a call failed, once for each failure in a row, for the user.
  RemoteLink(const RemoteOptions& options, std::function<void(const std::string&)> tell);
  ~RemoteLink() override;
  RemoteLink(const RemoteLink&) = delete;
  RemoteLink& operator=(const RemoteLink&) = delete;

  // Takes control of the crate now; false with *why when the server refuses or cannot be
  // reached.
  bool open(std::string* why);
  // Known once a session was opened.
  std::optional<RemoteSource> source() const {
    return served_ ? std::optional(served_->source) : std::nullopt;
  }
  const std::optional<RemoteCrate>& served() const { return served_; }

  camac::CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                          uint16_t data) override;
  camac::CycleReply naf(int16_t crate, int16_t N, int16_t A, int16_t F) override;
  bool initialise(int16_t crate) override;
  bool clear(int16_t crate) override;
  bool set_inhibit(int16_t crate, bool on) override;
  bool takes_lists() const override { return true; }
  camac::ListResult run_list(int16_t crate, const camac::CycleList& list,
                             camac::ListWaits& waits) override;

 private:
  struct Wire;

  // Sends `request` in a session, opened first when there is none and opened again once
  // when the server knows the session no longer, and takes its reply within `ms`; false,
  // said, when it fails. With `waits`, the user may end it (*abandoned) as a wait beside the
  // program.
  bool call(const camview::crate::v1::Request& request, camview::crate::v1::Reply* reply,
            int32_t ms, camac::ListWaits* waits = nullptr, bool* abandoned = nullptr);
  // One request and its reply on the stream there is.
  grpc::Status exchange(const camview::crate::v1::Request& request,
                        camview::crate::v1::Reply* reply, int32_t ms, camac::ListWaits* waits,
                        bool* abandoned);

  camac::CycleReply one_cycle(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data,
                              bool no_data);
  bool command(int16_t crate, int command);
  // A failed call: said once, and the session opened again before the next call.
  void failed(const std::string& why);
  // Ends the stream there is, with what its end said: giving control back, cancelling it,
  // or taking the end the server (or the await that cancelled it) already made.
  enum class End { kGiveBack, kCancel, kEnded };
  grpc::Status end_stream(End how);
  void answered() { failing_ = false; }

  std::unique_ptr<Wire> wire_;
  std::function<void(const std::string&)> tell_;
  std::string token_;
  uint64_t session_ = 0;
  bool failing_ = false;
  std::optional<RemoteCrate> served_;
};

}  // namespace net
