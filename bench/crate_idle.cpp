// A client of camview-crated that reads one record and then asks for nothing, as camview
// does between keys: bench/crate_bench.sh counts the wake-ups of its threads and the
// server's meanwhile. Usage: crate_idle HOST:PORT SECONDS
// (prints "ready" once the record is read; ends after SECONDS).

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "acquire/read_data.h"
#include "camac/crate_link.h"
#include "net_crate/crate_client.h"
#include "reading/headless_screen.h"
#include "tests/core/test_state.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int status = 0;
  const auto remote = net::connect_crate("crate_idle", {argv[1], "", ""}, &s.readout_source,
                                         &status);
  if (!remote) return status;
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  use_crate_link(*remote);
  if (read_data(s) != 1) return 7;
  std::printf("ready\n");
  std::fflush(stdout);
  const timespec idle{std::atol(argv[2]), 0};
  nanosleep(&idle, nullptr);
  return 0;
}
