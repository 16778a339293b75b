#include "app/camview_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/equation.h"
#include "app/program_state.h"
#include "app/run_monitor.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "app/shown_record.h"
#include "app/test_signal.h"
#include "camac/camac.h"
#include "chart/plot.h"
#include "files/temporaries.h"
#include "screen/graphics.h"
#include "state/crate_modules.h"
#include "state/exit_status.h"
#include "view/frame.h"
#include "view/pan.h"
#include "view/projection.h"
#include "view/rotate.h"

void draw_start_up_picture(ProgramState& s) {
  setcolor(s, WHITE);
  banner(s);
  if (s.session.start_record) {
    records::show_record(s, *s.session.start_record);
  } else {
    fill_test_signal(s);
  }
  grid(s);
  plot(s);
  if (const std::string at = run_position(s); !at.empty()) console_write(s, ("\n" + at).c_str());
  if (runs::RunFile* run = stepped_run(s)) monitor_run_shown(s.monitor, run_place(s), *run);
}

namespace {

// Routes the keys the command loop hands back until "q".
void dispatch_loop(ProgramState& s) {
  uint8_t a = '1';
  while (a != 'q') {
    a = equation(s);
    if (a == 'x' || a == 'y' || a == 'z') a = rotate(s, a);
    if (a == 'm') a = move_axis(s);
    if (a == 'p') plot(s);
  }
}

}  // namespace

int camview_main(ProgramState& s, const SessionOptions& options) {
  set_session(s, options);
  norm_ksi_eta(s);
  cam_crate(acquire::kCrate);
  int16_t gdriver = 0;
  int16_t gmode;
  initgraph(s, &gdriver, &gmode, "*.bgi");
  const int16_t errorcode = graphresult(s);
  if (errorcode != 0) {
    std::printf("Graphics error: %s\n", grapherrormsg(s, errorcode));
    std::printf("Press any key to halt:");
    std::fflush(stdout);
    getch(s);
    std::exit(kExitGraphicsError);
  }
  // After the screen has set up its own handlers (the window's turn Ctrl+C into a request to
  // quit): whichever signal would still end the program removes the temporary files first.
  files::remove_temporaries_on_ending_signals();
  // A file size limit then fails the write (a save, a kept record, a run), which says why,
  // instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  draw_start_up_picture(s);
  dispatch_loop(s);
  closegraph(s);
  return 0;
}
