// camview on the real interface card. Once the command line is read, the ports are taken and
// root (or the port capability) given up before anything else runs, and so before the window
// opens.

#include <cstdio>
#include <memory>

#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session_runs.h"
#include "camac/port_io.h"
#include "cli/command_line.h"
#include "port_hw/hw_port_io.h"
#include "port_hw/hw_start.h"
#include "screen/graphics.h"
#include "screen/screen_backend.h"
#include "sdl_window/sdl_screen.h"
#include "state/state.h"

int main(int argc, char** argv) {
  int status = 0;
  const auto options = cli::take_command_line(cli::kCamviewHw, "camview-hw", argc, argv, &status);
  if (!options) return status;
  const HwStart start = start_with_card_access();
  if (start.status != 0) {
    std::fprintf(stderr, "%s\n", start.message.c_str());
    return start.status;
  }
  // The record file is read and the run opened as the user, once the privilege is gone; a
  // run written says where its records came from.
  const auto s = std::make_unique<ProgramState>();
  s->readout_source = RecordSource::kRealCard;
  const auto session = cli::take_session(*s, "camview-hw", *options, &status);
  if (!session) return status;
  SdlScreen screen(*s);
  use_screen(*s, screen);
  HwPortIo io;
  use_port_io(io);
  status = camview_main(*s, *session);
  if (const std::string error = close_session_runs(*s); !error.empty()) {
    std::fprintf(stderr, "\ncamview-hw: %s", error.c_str());
  }
  console_end_line(*s);
  return status;
}
