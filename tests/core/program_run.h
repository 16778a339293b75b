#pragma once
// Runs the whole program on the headless screen with a key script, as the render tool does.

#include <sstream>
#include <string>
#include <vector>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "camac/port_io.h"
#include "headless/drawing_trace.h"
#include "reading/headless_screen.h"
#include "screen/drawing.h"
#include "screen/screen_backend.h"
#include "state/state.h"
#include "tests/core/test_state.h"

// A crate interface that is always ready and answers every read with 0x01.
struct ReadyPort : PortIo {
  void out(uint16_t, uint8_t) override {}
  uint8_t in(uint16_t) override { return 0x01; }
};

struct ProgramRun {
  explicit ProgramRun(const std::string& keys) : screen(keys) {
    reset_program_state(s);
    use_screen(s, screen);
    use_drawing(s, trace);
    use_port_io(port);
    try {
      status = camview_main(s);
      quit = true;
    } catch (const reading::KeysRunOut&) {
    }
  }

  std::vector<std::string> trace_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(trace.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  reading::HeadlessScreen screen;
  headless::DrawingTrace trace{picture_drawing(s)};
  ReadyPort port;
  int status = -1;
  bool quit = false;
};
