#include "headless/record_picture.h"

#include <stdexcept>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session.h"
#include "camac/port_io.h"
#include "cli/key_script.h"
#include "headless/headless_screen.h"
#include "screen/screen_backend.h"
#include "sim_crate/bench.h"

namespace headless {

namespace {

// What the ports and the screen are left selecting between calls, so that nothing points at
// a call's own bench and screen once it has gone: any use of them is a wiring mistake.
struct Unplugged : PortIo {
  void out(uint16_t, uint8_t) override { throw std::logic_error("record_picture: no port"); }
  uint8_t in(uint16_t) override { throw std::logic_error("record_picture: no port"); }
};

}  // namespace

bool record_picture(const records::Record& record, std::string_view keys,
                    raster::Framebuffer* picture, std::string* error) {
  const std::optional<std::string> bytes = cli::parse_key_script(keys, error);
  if (!bytes) return false;
  // As the render tool starts: nothing carried over, the simulated bench behind the ports
  // with its default seed, the record shown at start.
  reset_program_state();
  sim::BenchOptions bench_options;
  bench_options.signal.seed = sim::kDefaultSeed;
  sim::Bench bench(bench_options);
  use_port_io(bench.card());
  SessionOptions session;
  session.start_record = record;
  HeadlessScreen screen(*bytes);
  use_screen(screen);
  try {
    camview_main(session);
  } catch (const KeysRunOut&) {
  }
  *picture = screen_picture();
  static Unplugged unplugged;
  static HeadlessScreen no_keys;
  use_port_io(unplugged);
  use_screen(no_keys);
  return true;
}

}  // namespace headless
