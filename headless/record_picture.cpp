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
#include "sim_crate/sim_card.h"
#include "state/state.h"
#include "state/vect.h"

namespace headless {

namespace {

// An index outside a record, which ends camview-render with status 3, ends this call instead.
struct OutsideRecord : std::runtime_error {
  OutsideRecord()
      : std::runtime_error(
            "Abnormal program termination: an access outside a record (a fault of the program)") {}
};

[[noreturn]] void throw_outside_record() {
  throw OutsideRecord();
}

// What the ports and the screen are left selecting between calls, so that nothing points at
// a call's own bench and screen once it has gone: any use of them is a wiring mistake.
struct Unplugged : PortIo {
  void out(uint16_t, uint8_t) override { throw std::logic_error("record_picture: no port"); }
  uint8_t in(uint16_t) override { throw std::logic_error("record_picture: no port"); }
};

class BoundsThrow {
 public:
  BoundsThrow() { set_vect_bounds_handler(throw_outside_record); }
  ~BoundsThrow() { set_vect_bounds_handler(nullptr); }
  BoundsThrow(const BoundsThrow&) = delete;
  BoundsThrow& operator=(const BoundsThrow&) = delete;
};

}  // namespace

bool record_picture(const records::Record& record, std::string_view keys,
                    raster::Framebuffer* picture, std::string* error) {
  if (record.codes.size() != static_cast<size_t>(N_max)) {
    *error = "a record holds " + std::to_string(N_max) + " codes, not " +
             std::to_string(record.codes.size());
    return false;
  }
  const std::optional<std::string> bytes = cli::parse_key_script(keys, error);
  if (!bytes) return false;

  // As the render tool runs without options: the simulated bench at its own seed behind the
  // ports (so that "r" reads as there), nothing saved, no run.
  reset_program_state();
  readout_sample_interval_s = 0;
  sim::BenchOptions bench_options;
  bench_options.signal.seed = sim::kDefaultSeed;
  sim::Bench bench(bench_options);
  use_port_io(bench.card());
  HeadlessScreen screen(*bytes);
  use_screen(screen);
  SessionOptions session;
  session.start_record = record;

  const BoundsThrow bounds_throw;
  bool drawn = true;
  try {
    camview_main(session);
  } catch (const KeysRunOut&) {
  } catch (const std::exception& failure) {
    *error = failure.what();
    drawn = false;
  }
  if (drawn) *picture = screen_picture();
  // The program's state stays as the drawing left it (the record's figure is made of the
  // record and the view it holds), and the next call starts afresh; the call's screen and
  // bench go with it, and nothing is left selecting them.
  static Unplugged unplugged;
  static HeadlessScreen no_keys;
  use_port_io(unplugged);
  use_screen(no_keys);
  return drawn;
}

}  // namespace headless
