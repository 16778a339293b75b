/*
 * Resets a program value for reuse, closing its runs and also clearing the driver's time-out flag,
 * which is not reached through the value.
 */
#include "app/program_state.h"

#include "acquire/read_data.h"
#include "app/record_keys.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "camac/camac.h"
#include "screen/graphics.h"
#include "state/key_mode.h"
#include "state/state.h"

void reset_program_state(ProgramState& s) {
  for (int16_t i = 0; i < N_max; ++i) {
    s.datas[i] = 0;
    s.U[i] = 0.0f;
  }
  s.record_info = {};
  close_session_runs(s);
  reset_record_keys(s);
  s.monitor = {};
  s.key_mode = KeyMode::kCommandLoop;
  set_session(s, {});
  reset_view_state(s);
  // A negative limit means no override, so each wait uses its own.
  set_readout_wait_limit_ms(s, -1);
  clear_readouts_given_up(s);
  cam_clear_timed_out();
  reset_screen_state(s);
}
