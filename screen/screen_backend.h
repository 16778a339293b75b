#pragma once
// The one place where the screen and the keyboard are replaced: the window, the headless
// render tool and the tests each plug their own backend in, and the system code above
// (screen/graphics.h) stays the same. The screen services draw into the state's picture
// (screen_picture(s)); a backend only shows it, delivers the keys and shows the status text.

#include <cstdint>

#include "raster/framebuffer.h"
#include "screen/screen_state.h"

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  // Opens the 640 x 480, 16-colour screen. Returns 0 or an error code.
  virtual int16_t open() = 0;
  // Text for an error code that open() returned.
  virtual const char* error_text(int16_t code) = 0;
  virtual void close() = 0;

  // The picture has changed since it was last handed over: show it, at once or (while keys
  // are already waiting) before the program next waits for one. `picture` is the screen's
  // own and outlives the backend's use of it.
  virtual void present(const raster::Framebuffer& picture) = 0;

  // Nonzero when a key byte is waiting. Never waits: continuous acquisition asks between
  // records.
  virtual bool key_waiting() = 0;
  // Called when the program waits for a key and for nothing else, after key_waiting() said
  // none was there: sleeps until input arrives that may have brought one, so that an idle
  // program costs nothing. A backend whose keys are always there need not wait.
  virtual void wait_for_input() {}
  // As wait_for_input, but wakes also when `fd` becomes readable (-1: no descriptor) or
  // after `timeout_ms` (-1: no time limit). Either way it reads nothing from the descriptor.
  virtual void wait_for_input_or(int fd, int timeout_ms);
  // How many pictures a second the screen can show at most.
  virtual int pictures_per_second() { return 60; }
  // The next key byte, unechoed; waits for one. Before open() succeeded (or after a
  // failed open) this reads the terminal.
  virtual uint8_t read_key() = 0;
  // Takes an Esc out of the buffered keys, if one is there, leaving the others in order;
  // true when it did (or when the user asked to close the window). Never waits.
  virtual bool take_escape() = 0;

  // Console text the system just wrote to standard output: shown in the window too,
  // until the next key is read.
  virtual void show_console_text(const char* text) = 0;
  // What a long wait is waiting for (empty: the wait is over).
  virtual void show_wait_notice(const char* text) = 0;
};

// Selects the backend that the services of `s` talk to. Until one is selected, every screen
// service but console_write throws std::logic_error.
void use_screen(ScreenState& s, ScreenBackend& backend);

// The picture as the program has drawn it.
const raster::Framebuffer& screen_picture(const ScreenState& s);
