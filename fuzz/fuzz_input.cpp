#include "fuzz/fuzz_input.h"

#include "acquire/read_data.h"
#include "app/camview_main.h"
#include "app/program_state.h"
#include "state/state.h"
#include "camac/port_io.h"
#include "reading/headless_screen.h"
#include "screen/screen_backend.h"

namespace fuzz {

FuzzInput decode_fuzz_input(const uint8_t* data, size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  const uint8_t flags = data[0];
  input.faults.wrong_limits = (flags & kWrongLimits) != 0;
  input.faults.no_trigger = (flags & kNoTrigger) != 0;
  input.faults.no_lam = (flags & kNoLam) != 0;
  input.faults.no_ready = (flags & kNoReady) != 0;
  size_t at = 1;
  if ((flags & kCodesFollow) != 0 && size - at >= kCodesBytes) {
    std::vector<uint16_t> codes(N_max);
    for (auto& code : codes) {
      code = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
      at += 2;
    }
    input.codes = std::move(codes);
  }
  input.keys.assign(reinterpret_cast<const char*>(data + at), size - at);
  return input;
}

}  // namespace fuzz

void run_fuzz_input(ProgramState& s, const uint8_t* data, size_t size) {
  fuzz::FuzzInput input = fuzz::decode_fuzz_input(data, size);

  // Nothing one input did may carry over into the next: the view, the scale and both
  // records start as they do when the program is started.
  reset_program_state(s);

  sim::BenchOptions options;
  options.faults = input.faults;
  options.codes = std::move(input.codes);
  options.signal.seed = sim::kDefaultSeed;
  sim::Bench bench(options);
  use_port_io(bench.card());
  // Waits that would end only by the time limit end at once, so a readout costs little.
  set_readout_wait_limit_ms(s, 1);

  reading::HeadlessScreen screen(std::move(input.keys));
  use_screen(s, screen);
  try {
    camview_main(s);
  } catch (const reading::KeysRunOut&) {
  }
}
