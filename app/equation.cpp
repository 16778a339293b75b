#include "app/equation.h"

#include <cfloat>
#include <cmath>

#include "acquire/read_data.h"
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
void rescale(float factor) {
  const auto scaled = static_cast<float>(static_cast<long double>(E_masshtab) * factor);
  if (std::isfinite(scaled) && scaled >= FLT_MIN) E_masshtab = scaled;
}

}  // namespace

uint8_t equation() {
  for (;;) {
    const uint8_t a = wait_command_key();
    monitor_next_command();
    if (a == 'x' || a == 'y' || a == 'z' || a == 'm') return a;
    if (a == 'q' || a == 'p') return a;
    if (a == key::kUp) {
      rescale(2.0f);
      redraw();
    }
    if (a == key::kDown) {
      rescale(0.5f);
      redraw();
    }
    if (a == 'r') {
      if (read_data() == 1) {
        keep_readout(true);
      } else {
        leave_run_position();
        monitor_failure_said(last_readout_failure());
      }
      redraw();
    }
    // Only with a run open: then they step through it.
    if (step_through_run(a)) continue;
    if (record_key(a)) continue;
    if (a == 's') save_shown_command();
    if (a == 'c') continuous_acquisition();
  }
}
