#include "app/record_keys.h"

#include <string>

#include "app/key_help.h"
#include "app/program_state.h"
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

void set_typed(ProgramState& s, std::string digits) {
  s.typed = std::move(digits);
}

// The view as start-up leaves it: the start basis scaled to unit length as start-up scales
// it, and the scene origin where it starts. The bar scale is not the view and stays.
void restore_start_view(ProgramState& s) {
  const float scale = s.E_masshtab;
  reset_view_state(s);
  s.E_masshtab = scale;
  norm_ksi_eta(s);
}

bool has_run(ProgramState& s) {
  return !run_place(s).path.empty();
}

}  // namespace

bool record_key(ProgramState& s, uint8_t a) {
  if (a >= '0' && a <= '9' && has_run(s)) {
    if (s.typed.size() < kMostDigits && !(s.typed.empty() && a == '0'))
      set_typed(s, s.typed + char(a));
    return true;
  }
  if (a == kBackspace && !s.typed.empty()) {
    set_typed(s, s.typed.substr(0, s.typed.size() - 1));
    return true;
  }
  if (a == kEnter && !s.typed.empty()) {
    const std::int64_t k = std::stoll(s.typed);
    set_typed(s, "");
    step_to_run_record(s, k - 1);
    return true;
  }
  if (!s.typed.empty()) set_typed(s, "");
  if (a == '-') return step_run_by(s, -kLongStep);
  if (a == '+') return step_run_by(s, kLongStep);
  if (a == 'f') return follow_run(s);
  if (a == 'v') {
    restore_start_view(s);
    redraw(s);
    return true;
  }
  if (a == 'h') {
    monitor_show_until_next_command(s.monitor, key_help_brief());
    return true;
  }
  return false;
}

void reset_record_keys(ProgramState& s) {
  set_typed(s, "");
}

uint8_t wait_command_key(ProgramState& s) {
  s.key_mode = KeyMode::kCommandLoop;
  for (;;) {
    if (kbhit(s)) return static_cast<uint8_t>(getch(s));
    const int rate = screen_refresh_rate(s);
    if (follow_step(s, rate)) continue;
    wait_for_input_or(s, follow_descriptor(s), follow_wait_ms(s, rate));
  }
}
