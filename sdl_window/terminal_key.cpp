#include "sdl_window/terminal_key.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace sdl_window {

uint8_t read_terminal_key(int fd) {
  // Anything but a terminal could keep the program waiting with no one to press a key.
  if (isatty(fd) == 0) return 0;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return 0;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return 0;

  unsigned char byte = 0;
  ssize_t got;
  do {
    got = read(fd, &byte, 1);
  } while (got < 0 && errno == EINTR);

  tcsetattr(fd, TCSANOW, &saved);
  return got == 1 ? byte : 0;
}

}  // namespace sdl_window
