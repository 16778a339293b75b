// camview in a desktop window, beside the simulated crate or reading the crate that
// camview-crated serves elsewhere.

#include <cstdio>
#include <memory>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session_runs.h"
#include "camac/crate_link.h"
#include "camac/port_io.h"
#include "cli/command_line.h"
#include "screen/graphics.h"
#include "net_crate/crate_module.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"

int main(int argc, char** argv) {
  int status = 0;
  const auto options = cli::take_command_line(cli::kCamview, "camview", argc, argv, &status);
  if (!options) return status;
  // The session's whole state, too large for the stack.
  const auto s = std::make_unique<ProgramState>();
  // The crate's server is reached, and says what it serves, before a run is begun.
  net::ConnectedCrate remote;
  if (!options->crate.empty()) {
    remote = net::load_and_connect_crate(
        "camview", {options->crate, options->crate_ca, options->token_file}, &s->readout_source,
        &status);
    if (!remote.link) return status;
  }
  // A run through the crate's server keeps the settings of the simulated crate there.
  std::optional<cli::SimSettings> served;
  if (remote.served) served = cli::SimSettings{remote.served->sim_signal, remote.served->sim_seed};
  const auto session =
      cli::take_session(*s, "camview", *options, &status, served ? &*served : nullptr);
  if (!session) return status;
  SdlScreen screen(*s);
  use_screen(*s, screen);
  sim::BenchOptions bench_options;
  // Without a seed the noise is new on every run, as on the bench.
  bench_options.signal = {options->sim_signal, options->sim_seed};
  sim::Bench bench(bench_options);
  if (remote.link) {
    use_crate_link(*remote.link);
  } else {
    use_port_io(bench.card());
  }
  status = camview_main(*s, *session);
  if (const std::string error = close_session_runs(*s); !error.empty()) {
    std::fprintf(stderr, "\ncamview: %s", error.c_str());
  }
  console_end_line(*s);
  return status;
}
