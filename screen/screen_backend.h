#pragma once
// The one place where the screen and the keyboard are replaced: the window, the headless
// render tool and the tests each plug their own backend in, and the system code above
// (screen/graphics.h) stays the same.

#include <cstdint>
#include <string>

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;

  // Opens the 640 x 480, 16-colour screen, black. Returns 0 or an error code.
  virtual int16_t open() = 0;
  // Text for an error code that open() returned.
  virtual const char* error_text(int16_t code) = 0;
  virtual void close() = 0;

  virtual void clear() = 0;
  virtual void set_color(int16_t color) = 0;
  // Coordinates as the system passed them; the backend clips.
  virtual void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;
  virtual void text(int16_t x, int16_t y, const char* text) = 0;
  virtual int16_t max_x() = 0;
  virtual int16_t max_y() = 0;

  // Nonzero when a key byte is waiting. May wait briefly for events (so a key loop
  // does not burn a core) and shows the picture as it stands.
  virtual bool key_waiting() = 0;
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

  // Writes the picture as it stands as a PNG, every pixel a scale x scale block. Empty on
  // success, otherwise the reason.
  virtual std::string save_png(const std::string& path, int scale) {
    (void)path;
    (void)scale;
    return "this screen keeps no picture";
  }
};

// Selects the backend that the services below talk to.
void use_screen(ScreenBackend& backend);
