// The window program on a simulated bench whose noise is the same on every run, as the
// render tool's is, and with the faults named on the command line: for the end-to-end test
// of readouts, whose pictures must equal the render tool's. What follows "--" is camview's
// own command line.

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/camview_main.h"
#include "app/session_runs.h"
#include "camac/port_io.h"
#include "cli/command_line.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"
#include "tests/core/test_state.h"

int main(int argc, char** argv) {
  sim::BenchOptions options;
  options.signal.seed = sim::kDefaultSeed;
  std::vector<char*> camview_args = {argv[0]};
  for (int i = 1; i < argc; i += 2) {
    if (std::string_view(argv[i]) == "--") {
      camview_args.insert(camview_args.end(), argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc || std::string_view(argv[i]) != "--fault" ||
        !sim::add_fault(argv[i + 1], &options.faults)) {
      std::fprintf(stderr, "usage: %s [--fault NAME]... [-- CAMVIEW OPTIONS]\n", argv[0]);
      return 2;
    }
  }
  camview_args.push_back(nullptr);
  int status = 0;
  const auto window_options = cli::take_command_line(
      cli::kCamview, "bench_window", static_cast<int>(camview_args.size()) - 1,
      camview_args.data(), &status);
  if (!window_options) return status;
  const auto session = cli::take_session(s, "bench_window", *window_options, &status);
  if (!session) return status;
  SdlScreen screen(s);
  use_screen(s, screen);
  sim::Bench bench(options);
  use_port_io(bench.card());
  const int code = camview_main(s, *session);
  if (const std::string error = close_session_runs(s); !error.empty()) {
    std::fprintf(stderr, "bench_window: %s\n", error.c_str());
  }
  return code;
}
