// camview in a desktop window, beside the simulated crate.

#include "app/camview_main.h"
#include "camac/port_io.h"
#include "sdl_window/sdl_screen.h"
#include "sim_crate/bench.h"

int main() {
  SdlScreen screen;
  use_screen(screen);
  sim::Bench bench;
  use_port_io(bench.card());
  return camview_main();
}
