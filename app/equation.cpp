#include "app/equation.h"

#include <cfloat>
#include <cmath>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "app/record_commands.h"
#include "app/record_keys.h"
#include "app/run_monitor.h"
#include "app/session_runs.h"
#include "state/state.h"
#include "chart/redraw.h"
#include "screen/graphics.h"
#include "state/key_bytes.h"

namespace {

// A change that would leave the range of normal floats is refused: the scale stays
// 600 times a power of two.
void rescale(ProgramState& s, float factor) {
  const auto scaled = static_cast<float>(static_cast<long double>(s.E_masshtab) * factor);
  if (std::isfinite(scaled) && scaled >= FLT_MIN) s.E_masshtab = scaled;
}

}  // namespace

uint8_t equation(ProgramState& s) {
  for (;;) {
    const uint8_t a = wait_command_key(s);
    monitor_next_command(s.monitor);
    if (a == 'x' || a == 'y' || a == 'z' || a == 'm') return a;
    if (a == 'q' || a == 'p') return a;
    if (a == key::kUp) {
      rescale(s, 2.0f);
      redraw(s);
    }
    if (a == key::kDown) {
      rescale(s, 0.5f);
      redraw(s);
    }
    if (a == 'r') {
      if (read_data(s) == 1) {
        keep_readout(s, true);
      } else {
        leave_run_position(s);
        monitor_failure_said(s.monitor, last_readout_failure(s));
      }
      redraw(s);
    }
    // Only with a run open: then they step through it.
    if (step_through_run(s, a)) continue;
    if (record_key(s, a)) continue;
    if (a == 's') save_shown_command(s);
    if (a == 'c') continuous_acquisition(s);
  }
}
