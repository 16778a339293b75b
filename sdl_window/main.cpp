// camview in a desktop window, beside the simulated crate.

#include <cstdio>
#include <memory>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session_runs.h"
#include "camac/port_io.h"
#include "cli/command_line.h"
#include "screen/graphics.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"

int main(int argc, char** argv) {
  int status = 0;
  const auto options = cli::take_command_line(cli::kCamview, "camview", argc, argv, &status);
  if (!options) return status;
  // The session's whole state, too large for the stack.
  const auto s = std::make_unique<ProgramState>();
  const auto session = cli::take_session(*s, "camview", *options, &status);
  if (!session) return status;
  SdlScreen screen(*s);
  use_screen(*s, screen);
  sim::BenchOptions bench_options;
  // Without a seed the noise is new on every run, as on the bench.
  bench_options.signal = {options->sim_signal, options->sim_seed};
  sim::Bench bench(bench_options);
  use_port_io(bench.card());
  status = camview_main(*s, *session);
  if (const std::string error = close_session_runs(*s); !error.empty()) {
    std::fprintf(stderr, "\ncamview: %s", error.c_str());
  }
  console_end_line(*s);
  return status;
}
