// camview in a desktop window, beside the simulated crate.

#include <cstdio>

#include "app/camview_main.h"
#include "app/session_runs.h"
#include "camac/port_io.h"
#include "cli/command_line.h"
#include "screen/graphics.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"

int main(int argc, char** argv) {
  int status = 0;
  const auto options = cli::take_command_line(cli::kCamview, "camview", argc, argv, &status);
  // Ends with the status that take_command_line left, 0 if it set none.
  if (!options) return status;
  const auto session = cli::take_session("camview", *options, &status);
  if (!session) return status;
  SdlScreen screen;
  // use_screen keeps only the address, so the screen has to outlive camview_main and the closing
  // steps.
  use_screen(screen);
  sim::Bench bench;
  use_port_io(bench.card());
  status = camview_main(*session);
  // A failure here is reported but does not change the exit status.
  if (const std::string error = close_session_runs(); !error.empty()) {
    std::fprintf(stderr, "\ncamview: %s", error.c_str());
  }
  console_end_line();
  return status;
}
