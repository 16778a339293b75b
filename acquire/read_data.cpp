#include "acquire/read_data.h"

#include "acquire/poll_wait.h"
#include "app/state.h"
#include "camac/camac.h"
#include "camac/functions.h"
#include "screen/graphics.h"

namespace {

using acquire::Poll;
using acquire::WaitEnd;

constexpr int16_t kRecorder = 17;  // the transient recorder
constexpr int16_t kTrigger = 11;   // the module whose word falls from 1 to 0 at the trigger

using camac::kClearLamFunction;
using camac::kReadFunction;
using camac::kTestLamFunction;
using camac::kWriteFunction;

// Recorder subaddresses.
constexpr int16_t kData = 0;
constexpr int16_t kCommand = 1;
constexpr int16_t kAddress = 2;
constexpr int16_t kLimits = 3;
constexpr int16_t kStart = 5;
constexpr int16_t kControl = 7;

constexpr uint16_t kLimitsWord = 0x0115;
// Set in the limits read back when the recorder does not accept them.
constexpr uint16_t kWrongLimits = 0x0800;
constexpr int16_t kQ = 0x0001;

constexpr const char* kNoAnswer = "\nNo answer from the crate";

int32_t wait_limit_override = -1;

int32_t limit_or_override(int32_t limit_ms) {
  return wait_limit_override >= 0 ? wait_limit_override : limit_ms;
}

void clear_records() {
  for (int16_t j = 0; j < N_max; ++j) {
    U[j] = 0.0f;
    datas[j] = 0;
  }
}

int16_t give_up(const char* message) {
  console_write(message);
  // Part of a record may have been read already: a run that gives up leaves none.
  clear_records();
  return 0;
}

const char* wait_message(WaitEnd end, const char* time_limit_message) {
  switch (end) {
    case WaitEnd::kNoAnswer:
      return kNoAnswer;
    case WaitEnd::kEscape:
      return "\nReadout abandoned";
    case WaitEnd::kTimeLimit:
    case WaitEnd::kAnswered:
      break;
  }
  return time_limit_message;
}

// False when the crate did not answer the cycle.
bool write_recorder(int16_t a, uint16_t value) {
  uint16_t data = value;
  cam_i(kRecorder, a, kWriteFunction, &data);
  return !cam_timed_out();
}

// Station 11 reads 1 once the recorder is armed and 0 again when the trigger has come:
// only a 0 right after a 1 is the trigger, a 0 before it is the idle state.
WaitEnd wait_for_trigger() {
  uint16_t prev_data = 0;
  return acquire::poll_until(
      [&prev_data] {
        uint16_t data = 0;
        cam_i(kTrigger, 0, kReadFunction, &data);
        if (cam_timed_out()) return Poll::kNoAnswer;
        if (data == 0 && prev_data == 1) return Poll::kAnswered;
        prev_data = data;
        return Poll::kNotYet;
      },
      limit_or_override(kTriggerWaitLimitMs),
      "Waiting for the trigger from station 11 - Esc abandons");
}

WaitEnd wait_for_lam() {
  return acquire::poll_until(
      [] {
        const int16_t LXQ = cam_naf(kRecorder, kData, kTestLamFunction);
        if (cam_timed_out()) return Poll::kNoAnswer;
        return (LXQ & kQ) != 0 ? Poll::kAnswered : Poll::kNotYet;
      },
      limit_or_override(kLamWaitLimitMs), "Waiting for the LAM from station 17 - Esc abandons");
}

void convert_to_volts() {
  const float k = 0.005f;
  // The difference and the product are exact in double; the one rounding is to float.
  for (int16_t i = 0; i < N_max; ++i) {
    U[i] = static_cast<float>((datas[i] - 2048.0) * static_cast<double>(k));
  }
}

}  // namespace

void set_readout_wait_limit_ms(int32_t ms) {
  wait_limit_override = ms < 0 ? -1 : ms;
}

int16_t read_data() {
  clear_records();

  cam_naf(kRecorder, kData, kClearLamFunction);
  if (cam_timed_out() || !write_recorder(kLimits, kLimitsWord)) return give_up(kNoAnswer);
  uint16_t data = 0;
  cam_i(kRecorder, kLimits, kReadFunction, &data);
  if (cam_timed_out()) return give_up(kNoAnswer);
  if ((data & kWrongLimits) != 0) return give_up("\nWrong limits!");

  const uint16_t w11 = 0;
  const uint16_t w9_10 = 0;
  const uint16_t w1_2 = 3;
  if (!write_recorder(kControl, static_cast<uint16_t>(w1_2 | w9_10 | w11)) ||
      !write_recorder(kAddress, 0) || !write_recorder(kCommand, 1) ||
      !write_recorder(kCommand, 4)) {
    return give_up(kNoAnswer);
  }

  const WaitEnd trigger = wait_for_trigger();
  if (trigger != WaitEnd::kAnswered) {
    return give_up(wait_message(trigger, "\nNo trigger from station 11"));
  }
  if (!write_recorder(kStart, 1)) return give_up(kNoAnswer);
  const WaitEnd lam = wait_for_lam();
  if (lam != WaitEnd::kAnswered) return give_up(wait_message(lam, "\nNo LAM from station 17"));
  if (!write_recorder(kCommand, 1) || !write_recorder(kAddress, 0)) return give_up(kNoAnswer);

  for (int16_t i = 0; i < N_max; ++i) {
    cam_i(kRecorder, kData, kReadFunction, &data);
    if (cam_timed_out()) return give_up(kNoAnswer);
    datas[i] = data;
  }
  convert_to_volts();
  return 1;
}
