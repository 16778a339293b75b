#pragma once
// An interface card seen one dataway cycle at a time: it writes down every cycle the
// driver runs and answers each from a script, so a test sees the readout's commands as
// the crate sees them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "camac/functions.h"
#include "camac/port_io.h"
#include "camac/registers.h"

struct Cycle {
  int n, a, f;
  int write;  // the word sent by a write function (F16 to 23), else -1

  bool operator==(const Cycle&) const = default;
};

struct Reply {
  uint16_t data = 0;
  uint8_t response = 0x01;  // the response register as the card shows it
};

class ScriptedCard : public PortIo {
 public:
  // The reply to a cycle; `index` counts the cycles from 0.
  std::function<Reply(const Cycle& cycle, size_t index)> answer = [](const Cycle&, size_t) {
    return Reply{};
  };
  std::vector<Cycle> cycles;
  // Cycles from this index on never complete: the ready bit stays 0.
  size_t ready_until = SIZE_MAX;

  void out(uint16_t port, uint8_t value) override {
    switch (port) {
      case camac::kWriteDataHigh:
        write_high_ = value;
        break;
      case camac::kWriteDataLow:
        write_low_ = value;
        break;
      case camac::kA:
        a_ = value;
        break;
      case camac::kF:
        f_ = value;
        break;
      case camac::kN:
        n_ = value;
        break;
      case camac::kStart:
        start();
        break;
      default:
        break;
    }
  }

  uint8_t in(uint16_t port) override {
    switch (port) {
      case camac::kResponse:
        return reply_.response;
      case camac::kReadDataHigh:
        return static_cast<uint8_t>(reply_.data >> 8);
      case camac::kReadDataLow:
        return static_cast<uint8_t>(reply_.data & 0xFF);
      case camac::kReady:
        return cycles.size() <= ready_until ? camac::kReadyBit : 0x00;
      default:
        return 0;
    }
  }

 private:
  void start() {
    const Cycle cycle{n_, a_, f_, camac::is_write(f_) ? (write_high_ << 8 | write_low_) : -1};
    reply_ = answer(cycle, cycles.size());
    cycles.push_back(cycle);
  }

  uint8_t write_high_ = 0, write_low_ = 0, a_ = 0, f_ = 0, n_ = 0;
  Reply reply_;
};
