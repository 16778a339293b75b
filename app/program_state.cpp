#include "app/program_state.h"

#include "acquire/read_data.h"
#include "app/record_keys.h"
#include "app/run_monitor.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "state/key_mode.h"
#include "state/state.h"
#include "camac/camac.h"
#include "screen/graphics.h"

void reset_program_state() {
  for (int16_t i = 0; i < N_max; ++i) {
    datas[i] = 0;
    U[i] = 0.0f;
  }
  record_info = {};
  close_session_runs();
  reset_record_keys();
  reset_run_monitor();
  key_mode = KeyMode::kCommandLoop;
  set_session({});
  reset_view_state();
  set_readout_wait_limit_ms(-1);
  clear_readouts_given_up();
  cam_clear_timed_out();
  reset_screen_state();
}
