/*
 * Forwards each operation to the inner link first and then writes its line, because the line
 * includes the reply. When the sink fails, the exception therefore comes after the operation has
 * already run. Lists take one of two paths: split into single cycles that come back through this
 * object, or run whole by the inner link and written down afterwards from the replies.
 */
#include "sim_crate/cycle_log.h"

#include "camac/access_line.h"

namespace sim {

using camac::CycleReply;

CycleReply CycleLog::cycle(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data) {
  const CycleReply reply = inner_.cycle(crate, N, A, F, data);
  write(camac::cycle_line(crate, N, A, F, data, reply));
  return reply;
}

CycleReply CycleLog::naf(int16_t crate, int16_t N, int16_t A, int16_t F) {
  const CycleReply reply = inner_.naf(crate, N, A, F);
  write(camac::naf_line(crate, N, A, F, reply));
  return reply;
}

bool CycleLog::initialise(int16_t crate) {
  const bool answered = inner_.initialise(crate);
  write(camac::command_line("Z", crate, answered));
  return answered;
}

bool CycleLog::clear(int16_t crate) {
  const bool answered = inner_.clear(crate);
  write(camac::command_line("C", crate, answered));
  return answered;
}

bool CycleLog::set_inhibit(int16_t crate, bool on) {
  const bool answered = inner_.set_inhibit(crate, on);
  write(camac::command_line(on ? "inhibit on" : "inhibit off", crate, answered));
  return answered;
}

camac::ListResult CycleLog::run_list(int16_t crate, const camac::CycleList& list,
                                     camac::ListWaits& waits) {
  using camac::StepKind;
  // Run here, each cycle passes through this log.
  if (!inner_.takes_lists()) return camac::run_cycles(*this, crate, list, waits);
  const camac::ListResult result = inner_.run_list(crate, list, waits);
  // Replies are matched to steps by a counter of their own, since a stop-if step has no reply. For
  // cycle, stop-if, cycle, replies 0 and 1 belong to steps 0 and 2. Steps after the last reply get
  // no line.
  size_t next = 0;
  for (size_t i = 0; i < list.size() && next < result.replies.size(); ++i) {
    const camac::ListStep& step = list[i];
    if (step.kind == StepKind::kStopIf) continue;
    const camac::StepReply& got = result.replies[next++];
    // The step the list ended at was not answered, unless a wait ended there.
    const bool answered = !(result.end == camac::ListEnd::kNoAnswer && i == result.ended_at);
    const CycleReply reply{got.response, got.data, answered};
    // Plain NAF steps and waits for Q carry no data word to log, so they use the shorter form; the
    // other kinds show the step's data.
    std::string line = step.kind == StepKind::kNaf || step.kind == StepKind::kWaitQ
                           ? camac::naf_line(crate, step.N, step.A, step.F, reply)
                           : camac::cycle_line(crate, step.N, step.A, step.F, step.data, reply);
    if (camac::is_wait(step.kind)) line += " (" + std::to_string(got.cycles) + " cycles)";
    write(line);
  }
  return result;
}

// The sink gets the line with its newline in one call, and its error text becomes the exception's
// message.
void CycleLog::write(const std::string& line) {
  std::string error;
  if (!sink_(line + '\n', &error)) throw PortLogFailed(error);
}

}  // namespace sim
