#pragma once
// A link that passes every cycle on to another and writes it down, in order, one line each
// (camac/access_line.h): the port log of a whole-cycle link. A list the inner link takes
// whole is written down step by step from its replies, a wait as its last cycle.

#include <string>

#include "camac/crate_link.h"
#include "sim_crate/port_log.h"

namespace sim {

class CycleLog final : public CrateLink {
 public:
  // The inner link is not owned and must outlive the log. A line that cannot be written
  // throws PortLogFailed, as in the port log.
  CycleLog(CrateLink& inner, PortLog::Sink sink) : inner_(inner), sink_(std::move(sink)) {}

  camac::CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F,
                          uint16_t data) override;
  camac::CycleReply naf(int16_t crate, int16_t N, int16_t A, int16_t F) override;
  bool initialise(int16_t crate) override;
  bool clear(int16_t crate) override;
  bool set_inhibit(int16_t crate, bool on) override;
  bool takes_lists() const override { return inner_.takes_lists(); }
  camac::ListResult run_list(int16_t crate, const camac::CycleList& list,
                             camac::ListWaits& waits) override;

 private:
  void write(const std::string& line);

  CrateLink& inner_;
  PortLog::Sink sink_;
};

}  // namespace sim
