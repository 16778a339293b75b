// camview in a desktop window, beside the simulated crate.

#include <cstdio>

#include "app/camview_main.h"
#include "app/session_runs.h"
#include "camac/port_io.h"
#include "sdl_window/sdl_screen.h"
#include "sdl_window/window_options.h"
#include "sim_crate/bench.h"

int main(int argc, char** argv) {
  int status = 0;
  const auto options = sdl_window::take_command_line("camview", false, argc, argv, &status);
  if (!options) return status;
  const auto session = sdl_window::take_session("camview", *options, &status);
  if (!session) return status;
  SdlScreen screen;
  use_screen(screen);
  sim::Bench bench;
  use_port_io(bench.card());
  const int code = camview_main(*session);
  if (const std::string error = close_session_runs(); !error.empty()) {
    std::fprintf(stderr, "camview: %s\n", error.c_str());
  }
  return code;
}
