#include "acquire/read_data.h"

#include <chrono>
#include <optional>

#include "state/crate_modules.h"
#include "acquire/poll_wait.h"
#include "state/state.h"
#include "camac/camac.h"
#include "camac/registers.h"
#include "screen/graphics.h"

namespace {

namespace recorder = acquire::recorder;
namespace trigger = acquire::trigger;
using acquire::WaitEnd;
using camac::kClearLamFunction;
using camac::kReadFunction;
using camac::kTestLamFunction;
using camac::kWriteFunction;

// The line a run that gives up writes on the console; none while it goes on.
using Failure = std::optional<const char*>;

constexpr const char* kNoAnswer = "No answer from the crate";
constexpr const char* kAbandoned = "Readout abandoned";
constexpr const char* kWrongLimits = "\nWrong limits!";

int32_t limit_or_override(const State& s, int32_t limit_ms) {
  return s.readout_wait_limit_ms >= 0 ? s.readout_wait_limit_ms : limit_ms;
}

void clear_records(State& s) {
  for (int16_t j = 0; j < N_max; ++j) {
    s.U[j] = 0.0f;
    s.datas[j] = 0;
  }
  s.record_info = {};
}

// The run's own messages are lines of their own; "\nWrong limits!" is the system's text, as
// it has always been written.
int16_t give_up(ScreenState& s, const char* message) {
  s.readout_failure = message == kWrongLimits ? message + 1 : message;
  if (message == kWrongLimits) {
    console_write(s, message);
  } else {
    console_line(s, message);
  }
  // Esc is the user's choice, not a failure of the readout.
  if (message != kAbandoned) ++s.readouts_given_up;
  // Part of a record may have been read already: a run that gives up leaves none.
  clear_records(s);
  return 0;
}

using camac::ListEnd;
using camac::ListStep;
using camac::StepKind;

ListStep recorder_write(int16_t A, uint16_t word) {
  return {StepKind::kWord, recorder::kStation, A, kWriteFunction, word};
}

// The fixed command sequence as one list of cycles, up to the record's codes in its last
// N_max steps: the limits, read back and checked; the control word, the memory rewound, the
// recorder stopped and armed; the trigger; the start and the LAM; the memory rewound again
// and read out.
camac::CycleList readout_list(const State& s) {
  const uint16_t w11 = 0;
  const uint16_t w9_10 = 0;
  const uint16_t w1_2 = 3;
  camac::CycleList list = {
      {StepKind::kNaf, recorder::kStation, recorder::kData, kClearLamFunction},
      recorder_write(recorder::kLimits, recorder::kLimitsWord),
      {StepKind::kWord, recorder::kStation, recorder::kLimits, kReadFunction},
      {StepKind::kStopIf, 0, 0, 0, recorder::kWrongLimitsBit},
      recorder_write(recorder::kControl, static_cast<uint16_t>(w1_2 | w9_10 | w11)),
      recorder_write(recorder::kAddress, 0),
      recorder_write(recorder::kCommand, recorder::kStop),
      recorder_write(recorder::kCommand, recorder::kArm),
      // Station 11 reads 1 once the recorder is armed and 0 again when the trigger has come:
      // only a 0 right after a 1 is the trigger, a 0 before it is the idle state.
      {StepKind::kWaitFall, trigger::kStation, trigger::kWord, kReadFunction, 0,
       limit_or_override(s, kTriggerWaitLimitMs)},
      recorder_write(recorder::kStart, recorder::kStartWord),
      {StepKind::kWaitQ, recorder::kStation, recorder::kData, kTestLamFunction, 0,
       limit_or_override(s, kLamWaitLimitMs)},
      recorder_write(recorder::kCommand, recorder::kStop),
      recorder_write(recorder::kAddress, 0),
  };
  list.insert(list.end(), N_max,
              {StepKind::kWord, recorder::kStation, recorder::kData, kReadFunction});
  return list;
}

bool is_trigger_wait(const ListStep& step) {
  return step.N == trigger::kStation;
}

// The readout's waits: Esc and the time limit end them, and the window tells what a long
// one waits for.
class ReadoutWaits final : public camac::ListWaits {
 public:
  explicit ReadoutWaits(ScreenState& s) : s_(s) {}
  void begin(size_t /*index*/, const ListStep& step) override {
    clock_.emplace(s_, step.limit_ms, is_trigger_wait(step)
                                      ? "Waiting for the trigger from station 11 - Esc abandons"
                                      : "Waiting for the LAM from station 17 - Esc abandons");
  }
  std::optional<ListEnd> between_polls() override {
    WaitEnd end = WaitEnd::kTimeLimit;
    if (!clock_->stop(&end)) return std::nullopt;
    return end == WaitEnd::kEscape ? ListEnd::kAbandoned : ListEnd::kTimeLimit;
  }
  void finish() override { clock_.reset(); }

 private:
  ScreenState& s_;
  std::optional<acquire::WaitClock> clock_;
};

Failure failure_of(const camac::ListResult& result, const camac::CycleList& list) {
  switch (result.end) {
    case ListEnd::kDone:
      return std::nullopt;
    case ListEnd::kNoAnswer:
      return kNoAnswer;
    case ListEnd::kStopped:
      return kWrongLimits;
    case ListEnd::kAbandoned:
      return kAbandoned;
    case ListEnd::kTimeLimit:
      break;
  }
  return is_trigger_wait(list[result.ended_at]) ? "No trigger from station 11"
                                                : "No LAM from station 17";
}

// The fixed command sequence, up to the record's codes in `s.datas`.
Failure take_record(ScreenState& s) {
  const camac::CycleList list = readout_list(s);
  ReadoutWaits waits(s);
  const camac::ListResult result = cam_list(list, waits);
  if (const Failure failure = failure_of(result, list)) return failure;
  const size_t first_code = result.replies.size() - N_max;
  for (int16_t i = 0; i < N_max; ++i) s.datas[i] = result.replies[first_code + i].data;
  return std::nullopt;
}

}  // namespace

void convert_to_volts(State& s) {
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = recorder::volts_of(s.datas[i]);
}

int readouts_given_up(const State& s) {
  return s.readouts_given_up;
}

void clear_readouts_given_up(State& s) {
  s.readouts_given_up = 0;
  s.readout_failure = "";
}

const char* last_readout_failure(const State& s) {
  return s.readout_failure;
}

void set_readout_wait_limit_ms(State& s, int32_t ms) {
  s.readout_wait_limit_ms = ms < 0 ? -1 : ms;
}

int16_t read_data(ScreenState& s) {
  clear_records(s);
  if (const Failure failure = take_record(s)) return give_up(s, *failure);
  convert_to_volts(s);
  s.record_info = {s.readout_source, std::chrono::system_clock::now(), s.readout_sample_interval_s};
  s.record_info.note = s.readout_note;
  return 1;
}
