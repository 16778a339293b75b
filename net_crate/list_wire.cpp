/*
 * Translates cycle lists and their results to and from the wire's messages. The asking side packs
 * a list with put_list and reads the answer with result_of, which needs that same list; the
 * serving side unpacks with list_of and answers with put_result. Replies do not say which step
 * they belong to, so both result functions walk the list to match them up. What arrives is checked
 * as it is unpacked, and a misfit gives nothing, with the reason in *why.
 */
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
  // Reached only by a value outside the cases above. With no default case, a compiler can warn
  // when a new StepKind is not handled here.
  return wire::STEP_NAF;
}

// Takes a plain int because a message can carry a number that names no kind; list_of turns the
// empty result into a refusal.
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

// One table serves both directions, so put_result and result_of cannot disagree. A new ListEnd
// needs a row here, or result_of refuses the replies that carry it.
constexpr struct {
  ListEnd end;
  wire::ListEnd on_wire;
} kEnds[] = {{ListEnd::kDone, wire::END_DONE},
             {ListEnd::kNoAnswer, wire::END_NO_ANSWER},
             {ListEnd::kStopped, wire::END_STOPPED},
             {ListEnd::kTimeLimit, wire::END_TIME_LIMIT},
             {ListEnd::kAbandoned, wire::END_ABANDONED}};

}  // namespace

// The arguments are wider than the fields of a ListStep, so that values are tested before list_of
// narrows them: an N of 65537 cut to 16 bits would pass as 1.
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
    // The repeat counts the copies after the first, so three equal steps become one step with a
    // repeat of 2. Only neighbours are merged, which keeps the order of the list.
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
    // A stop-if runs no cycle and its data is a mask, so the mask's width is what is tested.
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
    // Widened before the 1 is added: in 32 bits a repeat of 4294967295 would wrap to a count of 0.
    const uint64_t count = uint64_t{step.repeat()} + 1;
    // The list never grows past max_steps, so the subtraction cannot wrap. With room for 16,384
    // steps and 16,000 held, a count of 385 is refused. The test comes before the insert, so a
    // huge repeat allocates nothing.
    if (count > bounds.max_steps - list.size()) {
      *why = "a list holds at most " + std::to_string(bounds.max_steps) + " steps";
      return std::nullopt;
    }
    if (camac::is_wait(*kind)) {
      // Every repeat may wait its full limit, so a wait of 200 ms with a repeat of 2 adds 600 ms.
      total_wait_ms += static_cast<int64_t>(count) * step.limit_ms();
      if (total_wait_ms > bounds.max_total_wait_ms) {
        *why = "a list's waits take at most " + std::to_string(bounds.max_total_wait_ms) +
               " ms together";
        return std::nullopt;
      }
    }
    // A limit sent with a step that is not a wait is dropped to 0.
    list.insert(list.end(), count,
                {*kind, static_cast<int16_t>(step.n()), static_cast<int16_t>(step.a()),
                 static_cast<int16_t>(step.f()), static_cast<uint16_t>(step.data()),
                 camac::is_wait(*kind) ? step.limit_ms() : 0});
  }
  return list;
}

// Each reply takes three bytes, the low byte of the response and then the data with its high byte
// first: response 1 with data 0x1234 goes as 01 12 34. The cycle counts of waits travel in a
// separate field, in step order.
void put_result(const camac::CycleList& list, const camac::ListResult& result,
                wire::ListReply* reply) {
  for (const auto& entry : kEnds) {
    if (entry.end == result.end) reply->set_end(entry.on_wire);
  }
  reply->set_ended_at(static_cast<uint32_t>(result.ended_at));
  std::string* bytes = reply->mutable_replies();
  bytes->resize(3 * result.replies.size());
  size_t next = 0;
  for (size_t i = 0; i < list.size() && next < result.replies.size(); ++i) {
    // A stop-if has no reply, so next stays where it is while i moves on.
    if (list[i].kind == StepKind::kStopIf) continue;
    const camac::StepReply& got = result.replies[next];
    (*bytes)[3 * next] = static_cast<char>(got.response & 0xFF);
    (*bytes)[3 * next + 1] = static_cast<char>(got.data >> 8);
    (*bytes)[3 * next + 2] = static_cast<char>(got.data & 0xFF);
    if (camac::is_wait(list[i].kind)) reply->add_wait_cycles(got.cycles);
    ++next;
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
  // The step at ended_at is counted too, as it may have run its cycle before the list ended there.
  // For a cycle, a stop-if and a cycle, an end at index 1 gives 1, and a finished list, with
  // ended_at 3, gives 2.
  for (size_t i = 0; i < list.size() && i <= reply.ended_at(); ++i) {
    if (list[i].kind != StepKind::kStopIf) ++ran;
  }
  const std::string& bytes = reply.replies();
  const size_t n = bytes.size() / 3;
  // An end of kDone and an ended_at equal to the list's size must come together. A list cut short
  // may bring fewer replies than the steps counted above, but a finished one must bring them all.
  if (!known || reply.ended_at() > list.size() ||
      (result.end == ListEnd::kDone) != (reply.ended_at() == list.size()) ||
      bytes.size() % 3 != 0 || n > ran || (result.end == ListEnd::kDone && n != ran)) {
    *why = "the server's answer does not fit the list asked for";
    return std::nullopt;
  }
  result.ended_at = reply.ended_at();
  result.replies.resize(n);
  int waits = 0;
  size_t next = 0;
  for (size_t i = 0; i < list.size() && next < n; ++i) {
    if (list[i].kind == StepKind::kStopIf) continue;
    const size_t at = next++;
    // The cast matters where char is signed: a low byte of 0x80 or more would otherwise extend its
    // sign over the high byte when the two are joined.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[3 * at + k]); };
    camac::StepReply& got = result.replies[at];
    got.response = byte(0);
    got.data = static_cast<uint16_t>(byte(1) << 8 | byte(2));
    if (camac::is_wait(list[i].kind)) {
      if (waits == reply.wait_cycles_size()) break;
      got.cycles = reply.wait_cycles(waits++);
    }
  }
  if (waits != reply.wait_cycles_size() || next != n) {
    *why = "the server's answer does not fit the list asked for";
    return std::nullopt;
  }
  return result;
}

}  // namespace net
