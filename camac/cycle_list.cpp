/*
 * Runs a list of cycles one at a time over a link, for links that do not take whole lists.
 * run_cycles walks the steps in order and hands a wait to a polling loop, which asks the caller's
 * ListWaits after each miss whether to go on. The first step that ends as anything but kDone ends
 * the list, and the replies gathered so far are returned with it.
 */
#include "camac/cycle_list.h"

#include "camac/crate_link.h"
#include "camac/registers.h"

namespace camac {
namespace {

// The awaited answer of a wait's cycle. `previous` is the word the cycle before read.
bool awaited(const ListStep& step, const CycleReply& reply, uint16_t previous) {
  if (step.kind == StepKind::kWaitQ) return (reply.response & kQ) != 0;
  // Words of 1 then 0 end the wait, while 0, 0 or 3, 0 do not. Since previous starts at 0, the
  // first read can never end it.
  return reply.data == 0 && previous == 1;
}

CycleReply one_cycle(CrateLink& link, int16_t crate, const ListStep& step) {
  if (step.kind == StepKind::kNaf || step.kind == StepKind::kWaitQ) {
    return link.naf(crate, step.N, step.A, step.F);
  }
  return link.cycle(crate, step.N, step.A, step.F, step.data);
}

// A wait's cycles until the answer, a cycle not answered or an end the waits give.
ListEnd wait(CrateLink& link, int16_t crate, size_t index, const ListStep& step,
             ListWaits& waits, StepReply* got) {
  waits.begin(index, step);
  uint16_t previous = 0;
  for (got->cycles = 1;; ++got->cycles) {
    const CycleReply reply = one_cycle(link, crate, step);
    got->response = reply.response;
    got->data = reply.data;
    // Tested before the awaited answer, so the data of a cycle that got no answer is never taken
    // for a fall.
    if (!reply.answered) {
      waits.finish();
      return ListEnd::kNoAnswer;
    }
    if (awaited(step, reply, previous)) break;
    previous = reply.data;
    if (const std::optional<ListEnd> end = waits.between_polls()) {
      waits.finish();
      return *end;
    }
  }
  waits.finish();
  return ListEnd::kDone;
}

}  // namespace

ListResult run_cycles(CrateLink& link, int16_t crate, const CycleList& list, ListWaits& waits) {
  ListResult result;
  result.replies.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const ListStep& step = list[i];
    if (step.kind == StepKind::kStopIf) {
      // The last reply is that of the last step that ran a cycle, so several kStopIf steps in a
      // row test the same word. With no reply yet, the step is passed over.
      if (!result.replies.empty() && (result.replies.back().data & step.data) != 0) {
        result.end = ListEnd::kStopped;
        result.ended_at = i;
        return result;
      }
      continue;
    }
    // Added before the step runs, so a step that fails still leaves its reply in the result.
    StepReply& got = result.replies.emplace_back();
    ListEnd end = ListEnd::kDone;
    if (is_wait(step.kind)) {
      end = wait(link, crate, i, step, waits, &got);
    } else {
      const CycleReply reply = one_cycle(link, crate, step);
      got.response = reply.response;
      got.data = reply.data;
      if (!reply.answered) end = ListEnd::kNoAnswer;
    }
    if (end != ListEnd::kDone) {
      result.end = end;
      result.ended_at = i;
      return result;
    }
  }
  result.ended_at = list.size();
  return result;
}

}  // namespace camac

camac::ListResult CrateLink::run_list(int16_t crate, const camac::CycleList& list,
                                      camac::ListWaits& waits) {
  return camac::run_cycles(*this, crate, list, waits);
}
