#pragma once
// Who controls the crate: one client at a time, by the session it was given. A client
// silent for longer than the let-go time (and with no request at the crate) loses the crate
// to the next one that asks; until then another is refused, told since when the crate is in
// use. Nothing wakes to let go: the next that asks finds out.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace crated {

class Control {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Control(std::chrono::milliseconds let_go) : let_go_(let_go) {}

  // The session of a client taking control: `previous` again when it still holds it, a new
  // one when nobody does; nothing, with *why, while another holds it.
  std::optional<uint64_t> open(uint64_t previous, std::string* why);
  // Whether `session` holds control; a request it begins keeps it until done() is called.
  bool begin(uint64_t session);
  void done(uint64_t session);
  void close(uint64_t session);

 private:
  bool held(Clock::time_point now) const;

  std::mutex mutex_;
  std::chrono::milliseconds let_go_;
  uint64_t session_ = 0;
  int calls_ = 0;
  Clock::time_point last_{};
  std::chrono::system_clock::time_point since_{};
};

}  // namespace crated
