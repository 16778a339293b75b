#include "net_crate/list_wire.h"

namespace net {
namespace {

namespace wire = camview::crate::v1;
using camac::ListEnd;
using camac::StepKind;

wire::StepKind wire_kind(StepKind kind) {
  switch (kind) {
    case StepKind::kNaf:
      return wire::STEP_NAF;
    case StepKind::kWord:
      return wire::STEP_WORD;
    case StepKind::kStopIf:
      return wire::STEP_STOP_IF;
    case StepKind::kWaitQ:
      return wire::STEP_WAIT_Q;
    case StepKind::kWaitFall:
      return wire::STEP_WAIT_FALL;
  }
  return wire::STEP_NAF;
}

std::optional<StepKind> step_kind(int kind) {
  switch (kind) {
    case wire::STEP_NAF:
      return StepKind::kNaf;
    case wire::STEP_WORD:
      return StepKind::kWord;
    case wire::STEP_STOP_IF:
      return StepKind::kStopIf;
    case wire::STEP_WAIT_Q:
      return StepKind::kWaitQ;
    case wire::STEP_WAIT_FALL:
      return StepKind::kWaitFall;
    default:
      return std::nullopt;
  }
}

constexpr struct {
  ListEnd end;
  wire::ListEnd on_wire;
} kEnds[] = {{ListEnd::kDone, wire::END_DONE},
             {ListEnd::kNoAnswer, wire::END_NO_ANSWER},
             {ListEnd::kStopped, wire::END_STOPPED},
             {ListEnd::kTimeLimit, wire::END_TIME_LIMIT},
             {ListEnd::kAbandoned, wire::END_ABANDONED}};

}  // namespace

std::string bad_cycle(int32_t crate, int32_t N, int32_t A, int32_t F, uint32_t data) {
  if (crate < 0 || crate > 7) return "crate " + std::to_string(crate) + " is not 0 to 7";
  if (N < 0 || N > 31) return "N " + std::to_string(N) + " is not 0 to 31";
  if (A < 0 || A > 15) return "A " + std::to_string(A) + " is not 0 to 15";
  if (F < 0 || F > 31) return "F " + std::to_string(F) + " is not 0 to 31";
  if (data > 0xFFFF) return "the word " + std::to_string(data) + " is wider than 16 bits";
  return {};
}

void put_list(const camac::CycleList& list, wire::ListRequest* request) {
  wire::Step* last = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    const camac::ListStep& step = list[i];
    if (last != nullptr && step == list[i - 1]) {
      last->set_repeat(last->repeat() + 1);
      continue;
    }
    last = request->add_steps();
    last->set_kind(wire_kind(step.kind));
    last->set_n(step.N);
    last->set_a(step.A);
    last->set_f(step.F);
    last->set_data(step.data);
    last->set_limit_ms(step.limit_ms);
  }
}

std::optional<camac::CycleList> list_of(const wire::ListRequest& request, const ListBounds& bounds,
                                        std::string* why) {
  camac::CycleList list;
  int64_t total_wait_ms = 0;
  for (int i = 0; i < request.steps_size(); ++i) {
    const wire::Step& step = request.steps(i);
    const std::string where = "step " + std::to_string(i + 1) + ": ";
    const std::optional<StepKind> kind = step_kind(step.kind());
    if (!kind) {
      *why = where + "no kind of step " + std::to_string(step.kind());
      return std::nullopt;
    }
    if (*kind == StepKind::kStopIf) {
      if (step.data() > 0xFFFF) {
        *why = where + "the mask is wider than 16 bits";
        return std::nullopt;
      }
    } else if (const std::string bad = bad_cycle(request.crate(), step.n(), step.a(), step.f(),
                                                 step.data());
               !bad.empty()) {
      *why = where + bad;
      return std::nullopt;
    }
    if (camac::is_wait(*kind) && (step.limit_ms() < 1 || step.limit_ms() > bounds.max_wait_ms)) {
      *why = where + "a wait's limit is 1 to " + std::to_string(bounds.max_wait_ms) +
             " ms, not " + std::to_string(step.limit_ms());
      return std::nullopt;
    }
    const uint64_t count = uint64_t{step.repeat()} + 1;
    if (count > bounds.max_steps - list.size()) {
      *why = "a list holds at most " + std::to_string(bounds.max_steps) + " steps";
      return std::nullopt;
    }
    if (camac::is_wait(*kind)) {
      total_wait_ms += static_cast<int64_t>(count) * step.limit_ms();
      if (total_wait_ms > bounds.max_total_wait_ms) {
        *why = "a list's waits take at most " + std::to_string(bounds.max_total_wait_ms) +
               " ms together";
        return std::nullopt;
      }
    }
    list.insert(list.end(), count,
                {*kind, static_cast<int16_t>(step.n()), static_cast<int16_t>(step.a()),
                 static_cast<int16_t>(step.f()), static_cast<uint16_t>(step.data()),
                 camac::is_wait(*kind) ? step.limit_ms() : 0});
  }
  return list;
}

void put_result(const camac::ListResult& result, wire::ListReply* reply) {
  for (const auto& entry : kEnds) {
    if (entry.end == result.end) reply->set_end(entry.on_wire);
  }
  reply->set_ended_at(static_cast<uint32_t>(result.ended_at));
  for (const camac::StepReply& got : result.replies) {
    reply->add_response(static_cast<uint16_t>(got.response));
    reply->add_data(got.data);
    reply->add_cycles(got.cycles);
  }
}

std::optional<camac::ListResult> result_of(const wire::ListReply& reply,
                                           const camac::CycleList& list, std::string* why) {
  camac::ListResult result;
  bool known = false;
  for (const auto& entry : kEnds) {
    if (entry.on_wire == reply.end()) {
      result.end = entry.end;
      known = true;
    }
  }
  // The steps that ran a cycle, up to the one the list ended at.
  size_t ran = 0;
  for (size_t i = 0; i < list.size() && i <= reply.ended_at(); ++i) {
    if (list[i].kind != StepKind::kStopIf) ++ran;
  }
  const auto n = static_cast<size_t>(reply.response_size());
  if (!known || reply.ended_at() > list.size() ||
      (result.end == ListEnd::kDone) != (reply.ended_at() == list.size()) ||
      static_cast<size_t>(reply.data_size()) != n ||
      static_cast<size_t>(reply.cycles_size()) != n || n > ran ||
      (result.end == ListEnd::kDone && n != ran)) {
    *why = "the server's answer does not fit the list asked for";
    return std::nullopt;
  }
  result.ended_at = reply.ended_at();
  result.replies.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int k = static_cast<int>(i);
    if (reply.response(k) > 0xFF || reply.data(k) > 0xFFFF) {
      *why = "the server's answer holds a response or word out of range";
      return std::nullopt;
    }
    result.replies[i] = {static_cast<int16_t>(reply.response(k)),
                         static_cast<uint16_t>(reply.data(k)), reply.cycles(k)};
  }
  return result;
}

}  // namespace net
