// camview on the real interface card. The ports are taken and root (or the port
// capability) given up before anything else runs, and so before the window opens.

#include <cstdio>

#include "app/camview_main.h"
#include "app/state.h"
#include "camac/port_io.h"
#include "port_hw/hw_port_io.h"
#include "port_hw/hw_start.h"
#include "screen/screen_backend.h"
#include "sdl_window/sdl_screen.h"

int main() {
  const HwStart start = start_with_card_access();
  if (start.status != 0) {
    std::fprintf(stderr, "%s\n", start.message.c_str());
    return start.status;
  }
  SdlScreen screen;
  use_screen(screen);
  HwPortIo io;
  use_port_io(io);
  readout_source = RecordSource::kRealCard;
  return camview_main();
}
