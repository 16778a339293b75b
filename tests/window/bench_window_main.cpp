// The window program on a simulated bench whose noise is the same on every run, as the
// render tool's is, and with the faults named on the command line: for the end-to-end test
// of readouts, whose pictures must equal the render tool's.

#include <cstdio>
#include <string_view>

#include "app/camview_main.h"
#include "camac/port_io.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"

int main(int argc, char** argv) {
  sim::BenchOptions options;
  options.noise = sim::NoiseSeeding::kFixed;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) != "--fault" || !sim::add_fault(argv[i + 1], &options.faults)) {
      std::fprintf(stderr, "usage: %s [--fault NAME]...\n", argv[0]);
      return 2;
    }
  }
  SdlScreen screen;
  use_screen(screen);
  sim::Bench bench(options);
  use_port_io(bench.card());
  return camview_main();
}
