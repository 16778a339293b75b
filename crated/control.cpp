/*
 * Keeps one session number, a count of its requests under way and the time it was last heard from,
 * all under one mutex that held() expects its caller to have locked. Between open() and close(),
 * each begin() that returns true is paired with a done().
 */
#include "crated/control.h"

#include <ctime>
#include <random>

namespace crated {
namespace {

// Zero stands for "nobody holds control", so a draw of zero is thrown away.
uint64_t new_session() {
  std::random_device entropy;
  uint64_t session = 0;
  while (session == 0) session = uint64_t{entropy()} << 32 | entropy();
  return session;
}

std::string utc(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

}  // namespace

bool Control::held(Clock::time_point now) const {
  return session_ != 0 && (calls_ > 0 || now - last_ < let_go_);
}

std::optional<uint64_t> Control::open(uint64_t previous, std::string* why) {
  const std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  // A returning holder is let in even after the let-go time, provided nobody else took over.
  if (previous != 0 && previous == session_) {
    last_ = now;
    return session_;
  }
  if (held(now)) {
    *why = "the crate is in use by another client since " + utc(since_);
    return std::nullopt;
  }
  session_ = new_session();
  calls_ = 0;
  last_ = now;
  since_ = std::chrono::system_clock::now();
  return session_;
}

bool Control::begin(uint64_t session) {
  const std::lock_guard lock(mutex_);
  if (session == 0 || session != session_) return false;
  ++calls_;
  return true;
}

void Control::done(uint64_t session) {
  const std::lock_guard lock(mutex_);
  if (session != session_) return;
  --calls_;
  // Silence is counted from a request's end, so a long one costs its client nothing.
  last_ = Clock::now();
}

void Control::close(uint64_t session) {
  const std::lock_guard lock(mutex_);
  if (session == session_ && calls_ == 0) session_ = 0;
}

}  // namespace crated
