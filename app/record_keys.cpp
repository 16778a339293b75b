#include "app/record_keys.h"

#include <string>

#include "app/run_monitor.h"
#include "app/session_runs.h"
#include "chart/redraw.h"
#include "screen/graphics.h"
#include "state/key_mode.h"
#include "state/state.h"
#include "view/projection.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
// Records a step of "-" or "+" goes.
constexpr std::int64_t kLongStep = 100;
// More digits than any run has records.
constexpr std::size_t kMostDigits = 18;

std::string typed;

void set_typed(std::string digits) {
  typed = std::move(digits);
  monitor_typed_number(typed);
}

// The view as start-up leaves it: the start basis scaled to unit length as start-up scales
// it, and the scene origin where it starts. The bar scale is not the view and stays.
void restore_start_view() {
  const float scale = E_masshtab;
  reset_view_state();
  E_masshtab = scale;
  norm_ksi_eta();
}

bool has_run() {
  return !run_place().path.empty();
}

}  // namespace

bool record_key(uint8_t a) {
  if (a >= '0' && a <= '9' && has_run()) {
    if (typed.size() < kMostDigits && !(typed.empty() && a == '0')) set_typed(typed + char(a));
    return true;
  }
  if (a == kBackspace && !typed.empty()) {
    set_typed(typed.substr(0, typed.size() - 1));
    return true;
  }
  if (a == kEnter && !typed.empty()) {
    const std::int64_t k = std::stoll(typed);
    set_typed("");
    step_to_run_record(k - 1);
    return true;
  }
  if (!typed.empty()) set_typed("");
  if (a == '-') return step_run_by(-kLongStep);
  if (a == '+') return step_run_by(kLongStep);
  if (a == 'f') return follow_run();
  if (a == 'v') {
    restore_start_view();
    redraw();
    return true;
  }
  return false;
}

void reset_record_keys() {
  set_typed("");
}

uint8_t wait_command_key() {
  key_mode = KeyMode::kCommandLoop;
  for (;;) {
    if (kbhit()) return static_cast<uint8_t>(getch());
    const int rate = screen_refresh_rate();
    if (follow_step(rate)) continue;
    wait_for_input_or(follow_descriptor(), follow_wait_ms(rate));
  }
}
