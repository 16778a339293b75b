#pragma once
// The crate served by camview-crated on another machine, as a link: each cycle one call,
// and a list of cycles (a whole readout) one call with its waits run at the server. The
// first call takes control of the crate; a call after the server was lost or restarted
// takes it again, so a readout after a restart goes through.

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
class ListRequest;
class ListReply;
}  // namespace camview::crate::v1

namespace net {

struct RemoteOptions {
  std::string target;       // HOST:PORT
  std::string ca_pem;       // TLS, checking the server against this CA; empty: no TLS
  std::string token;        // sent with every call; empty: none
};

// What the server's crate is.
enum class RemoteSource { kSimulated, kCard };

// How long a call of one cycle, or of a list beyond its waits, may take before the crate is
// taken for one that did not answer.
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
  std::optional<RemoteSource> source() const { return source_; }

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

  // Calls `call` (which returns its grpc::Status) in a session, opened first when there is
  // none and opened again once when the server knows the session no longer; false, said,
  // when it fails.
  template <typename Call>
  bool with_session(Call call);
  // The list's call, taking the user's Esc during its waits.
  grpc::Status list_call(const camview::crate::v1::ListRequest& request,
                         const camac::CycleList& list, camac::ListWaits& waits,
                         camview::crate::v1::ListReply* reply, bool* abandoned);

  camac::CycleReply one_cycle(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data,
                              bool no_data);
  bool command(int16_t crate, int command);
  // A failed call: said once, and the session opened again before the next call.
  void failed(const std::string& why);
  void answered() { failing_ = false; }

  std::unique_ptr<Wire> wire_;
  std::function<void(const std::string&)> tell_;
  std::string token_;
  uint64_t session_ = 0;
  bool reopen_ = true;
  bool failing_ = false;
  std::optional<RemoteSource> source_;
};

}  // namespace net
