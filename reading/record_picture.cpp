#include "reading/record_picture.h"

#include <memory>
#include <stdexcept>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session.h"
#include "camac/port_io.h"
#include "cli/key_script.h"
#include "reading/headless_screen.h"
#include "screen/screen_backend.h"
#include "sim_crate/bench.h"
#include "sim_crate/sim_card.h"
#include "state/state.h"
#include "state/vect.h"

namespace reading {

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

bool record_picture(const records::Record& record, std::string_view keys, ProgramState& s,
                    std::string* error) {
  if (record.codes.size() != static_cast<size_t>(N_max)) {
    *error = "a record holds " + std::to_string(N_max) + " codes, not " +
             std::to_string(record.codes.size());
    return false;
  }
  const std::optional<std::string> bytes = cli::parse_key_script(keys, error);
  if (!bytes) return false;

  // As the render tool runs without options: the simulated bench at its own seed behind the
  // ports (so that "r" reads as there), nothing saved, no run.
  reset_program_state(s);
  s.readout_source = RecordSource::kSimulatedBench;
  sim::BenchOptions bench_options;
  bench_options.signal.seed = sim::kDefaultSeed;
  sim::Bench bench(bench_options);
  use_port_io(bench.card());
  HeadlessScreen screen(*bytes);
  use_screen(s, screen);
  SessionOptions session;
  session.start_record = record;

  const BoundsThrow bounds_throw;
  bool drawn = true;
  try {
    camview_main(s, session);
  } catch (const KeysRunOut&) {
  } catch (const std::exception& failure) {
    *error = failure.what();
    drawn = false;
  }
  // The state stays as the drawing left it (the record's figure is made of the record and
  // the view it holds); the call's screen and bench go with it, and nothing is left
  // selecting them: the thread's ports throw at any use, and so do the state's screen calls.
  static Unplugged unplugged;
  use_port_io(unplugged);
  s.backend = nullptr;
  return drawn;
}

RecordPicture::RecordPicture() : s_(std::make_unique<ProgramState>()) {}
RecordPicture::~RecordPicture() = default;

bool RecordPicture::draw(const records::Record& record, std::string_view keys, std::string* error) {
  return record_picture(record, keys, *s_, error);
}

const raster::Framebuffer& RecordPicture::picture() const {
  return screen_picture(*s_);
}

const State& RecordPicture::state() const {
  return *s_;
}

bool record_picture(const records::Record& record, std::string_view keys,
                    raster::Framebuffer* picture, std::string* error) {
  RecordPicture drawn;
  if (!drawn.draw(record, keys, error)) return false;
  *picture = drawn.picture();
  return true;
}

}  // namespace reading
