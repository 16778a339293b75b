#include "app/camview_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "state/crate_modules.h"
#include "app/equation.h"
#include "state/exit_status.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "app/test_signal.h"
#include "camac/camac.h"
#include "files/temporaries.h"
#include "chart/plot.h"
#include "app/shown_record.h"
#include "screen/graphics.h"
#include "view/frame.h"
#include "view/pan.h"
#include "view/projection.h"
#include "view/rotate.h"

void draw_start_up_picture() {
  setcolor(WHITE);
  banner();
  if (session().start_record) {
    records::show_record(*session().start_record);
  } else {
    fill_test_signal();
  }
  grid();
  plot();
  if (const std::string at = run_position(); !at.empty()) console_write(("\n" + at).c_str());
}

namespace {

// Routes the keys the command loop hands back until "q".
void dispatch_loop() {
  uint8_t a = '1';
  while (a != 'q') {
    a = equation();
    if (a == 'x' || a == 'y' || a == 'z') a = rotate(a);
    if (a == 'm') a = move_axis();
    if (a == 'p') plot();
  }
}

}  // namespace

int camview_main(const SessionOptions& options) {
  set_session(options);
  norm_ksi_eta();
  cam_crate(acquire::kCrate);
  int16_t gdriver = 0;
  int16_t gmode;
  initgraph(&gdriver, &gmode, "*.bgi");
  const int16_t errorcode = graphresult();
  if (errorcode != 0) {
    std::printf("Graphics error: %s\n", grapherrormsg(errorcode));
    std::printf("Press any key to halt:");
    std::fflush(stdout);
    getch();
    std::exit(kExitGraphicsError);
  }
  // After the screen has set up its own handlers (the window's turn Ctrl+C into a request to
  // quit): whichever signal would still end the program removes the temporary files first.
  files::remove_temporaries_on_ending_signals();
  // A file size limit then fails the write (a save, a kept record, a run), which says why,
  // instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  draw_start_up_picture();
  dispatch_loop();
  closegraph();
  return 0;
}
