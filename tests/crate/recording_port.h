#pragma once
// A port that writes down every access, in order and with the time it happened, and
// answers reads from a script: queued answers per port first, then a standing value
// (the ready register reads 0x01, every other port 0).

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "camac/access_line.h"
#include "camac/port_io.h"
#include "camac/registers.h"

class RecordingPort : public PortIo {
 public:
  using Clock = std::chrono::steady_clock;

  void out(uint16_t port, uint8_t value) override { record(camac::out_line(port, value)); }

  uint8_t in(uint16_t port) override {
    uint8_t value = standing(port);
    auto queued = answers_.find(port);
    if (queued != answers_.end() && !queued->second.empty()) {
      value = queued->second.front();
      queued->second.pop_front();
    }
    record(camac::in_line(port, value));
    return value;
  }

  void answer(uint16_t port, std::initializer_list<uint8_t> values) {
    answers_[port].insert(answers_[port].end(), values);
  }
  void set_standing(uint16_t port, uint8_t value) { standing_[port] = value; }

  // Every access as "out 0x243 0x03" or "in 0x24c 0x01".
  const std::vector<std::string>& accesses() const { return accesses_; }
  const std::vector<Clock::time_point>& times() const { return times_; }
  void forget() {
    accesses_.clear();
    times_.clear();
  }

 private:
  uint8_t standing(uint16_t port) const {
    auto found = standing_.find(port);
    if (found != standing_.end()) return found->second;
    return port == camac::kReady ? camac::kReadyBit : 0;
  }

  void record(std::string line) {
    accesses_.push_back(std::move(line));
    times_.push_back(Clock::now());
  }

  std::map<uint16_t, std::deque<uint8_t>> answers_;
  std::map<uint16_t, uint8_t> standing_;
  std::vector<std::string> accesses_;
  std::vector<Clock::time_point> times_;
};
