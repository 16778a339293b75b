#include "acquire/read_data.h"

#include <chrono>
#include <initializer_list>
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
using acquire::Poll;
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

// The one look at the driver's time-out: a call's result counts only when the crate
// answered every cycle of it.
template <typename T>
std::optional<T> if_answered(T result) {
  if (cam_timed_out()) return std::nullopt;
  return result;
}

std::optional<int16_t> recorder_naf(int16_t A, int16_t F) {
  return if_answered(cam_naf(recorder::kStation, A, F));
}

std::optional<uint16_t> read_word(int16_t N, int16_t A) {
  uint16_t data = 0;
  cam_i(N, A, kReadFunction, &data);
  return if_answered(data);
}

struct Write {
  int16_t A;
  uint16_t word;
};

// Sends the words in order; false at the first the crate did not answer.
bool write_recorder(std::initializer_list<Write> writes) {
  for (const Write& write : writes) {
    uint16_t data = write.word;
    if (!if_answered(cam_i(recorder::kStation, write.A, kWriteFunction, &data))) return false;
  }
  return true;
}

Failure failure_of(WaitEnd end, const char* time_limit_message) {
  switch (end) {
    case WaitEnd::kAnswered:
      return std::nullopt;
    case WaitEnd::kNoAnswer:
      return kNoAnswer;
    case WaitEnd::kEscape:
      return kAbandoned;
    case WaitEnd::kTimeLimit:
      break;
  }
  return time_limit_message;
}

// Station 11 reads 1 once the recorder is armed and 0 again when the trigger has come:
// only a 0 right after a 1 is the trigger, a 0 before it is the idle state.
Failure wait_for_trigger(ScreenState& s) {
  uint16_t prev_data = 0;
  const WaitEnd end = acquire::poll_until(
      s,
      [&prev_data] {
        const std::optional<uint16_t> data = read_word(trigger::kStation, trigger::kWord);
        if (!data) return Poll::kNoAnswer;
        if (*data == 0 && prev_data == 1) return Poll::kAnswered;
        prev_data = *data;
        return Poll::kNotYet;
      },
      limit_or_override(s, kTriggerWaitLimitMs),
      "Waiting for the trigger from station 11 - Esc abandons");
  return failure_of(end, "No trigger from station 11");
}

Failure wait_for_lam(ScreenState& s) {
  const WaitEnd end = acquire::poll_until(
      s,
      [] {
        const std::optional<int16_t> LXQ = recorder_naf(recorder::kData, kTestLamFunction);
        if (!LXQ) return Poll::kNoAnswer;
        return (*LXQ & camac::kQ) != 0 ? Poll::kAnswered : Poll::kNotYet;
      },
      limit_or_override(s, kLamWaitLimitMs), "Waiting for the LAM from station 17 - Esc abandons");
  return failure_of(end, "No LAM from station 17");
}

// The fixed command sequence, up to the record's codes in `s.datas`.
Failure take_record(ScreenState& s) {
  if (!recorder_naf(recorder::kData, kClearLamFunction) ||
      !write_recorder({{recorder::kLimits, recorder::kLimitsWord}})) {
    return kNoAnswer;
  }
  const std::optional<uint16_t> limits = read_word(recorder::kStation, recorder::kLimits);
  if (!limits) return kNoAnswer;
  if ((*limits & recorder::kWrongLimitsBit) != 0) return kWrongLimits;

  const uint16_t w11 = 0;
  const uint16_t w9_10 = 0;
  const uint16_t w1_2 = 3;
  if (!write_recorder({{recorder::kControl, static_cast<uint16_t>(w1_2 | w9_10 | w11)},
                       {recorder::kAddress, 0},
                       {recorder::kCommand, recorder::kStop},
                       {recorder::kCommand, recorder::kArm}})) {
    return kNoAnswer;
  }

  if (const Failure failure = wait_for_trigger(s)) return failure;
  if (!write_recorder({{recorder::kStart, recorder::kStartWord}})) return kNoAnswer;
  if (const Failure failure = wait_for_lam(s)) return failure;
  if (!write_recorder({{recorder::kCommand, recorder::kStop}, {recorder::kAddress, 0}})) {
    return kNoAnswer;
  }

  for (int16_t i = 0; i < N_max; ++i) {
    const std::optional<uint16_t> code = read_word(recorder::kStation, recorder::kData);
    if (!code) return kNoAnswer;
    s.datas[i] = *code;
  }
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
