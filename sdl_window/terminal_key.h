#pragma once
// One key from the terminal, for the moments when there is no window to read keys from.

#include <cstdint>

namespace sdl_window {

// Reads one byte from `fd` unechoed, without waiting for a whole line, and puts the terminal
// back as it was. Returns 0 at once when `fd` is not a terminal or is at its end.
uint8_t read_terminal_key(int fd);

}  // namespace sdl_window
