#include "files/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/shown_text.h"

namespace files {

namespace {

// Said once, when a pipe or a device has kept the reading waiting.
void say_waiting(const std::string& path) {
  const std::string name = path == "-" ? "standard input" : shown_text(path, false);
  std::fprintf(stderr,
               "%s: waiting for %s to be written (a pipe or a device; Ctrl+C ends the wait)\n",
               program_invocation_short_name, name.c_str());
}

// Reads what is ready of a file that may have nothing yet (a pipe, a terminal, a device):
// waits for it, and says so once the wait is no longer short. 0 at its end, -1 with errno.
ssize_t read_when_ready(int fd, char* into, std::size_t size, const std::string& path, bool* said) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, *said ? -1 : kQuietInputNoticeMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return -1;
    if (polled == 0) {
      say_waiting(path);
      *said = true;
      continue;
    }
    const ssize_t got = ::read(fd, into, size);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return got;
  }
}

}  // namespace

BoundedInput read_bounded(const std::string& path, std::size_t max_bytes) {
  BoundedInput input;
  const bool standard_input = path == "-";
  // Opened without waiting: a FIFO's open would wait for a writer, and say nothing.
  const int fd = standard_input
                     ? STDIN_FILENO
                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    input.error = errno;
    return input;
  }
  struct stat status {};
  const bool settled =
      ::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
  if (settled && !standard_input) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // One byte past the bound shows that the file is too long without reading the rest.
  input.bytes.resize(max_bytes + 1);
  std::size_t size = 0;
  bool said = false;
  while (size < input.bytes.size()) {
    char* into = input.bytes.data() + size;
    const std::size_t room = input.bytes.size() - size;
    const ssize_t got =
        settled ? ::read(fd, into, room) : read_when_ready(fd, into, room, path, &said);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      input.error = errno;
      break;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (!standard_input) ::close(fd);
  input.too_long = input.error == 0 && size > max_bytes;
  input.bytes.resize(input.error != 0 ? 0 : std::min(size, max_bytes));
  return input;
}

std::string cannot_read(int errno_value) {
  return std::string("cannot read: ") + std::strerror(errno_value);
}

}  // namespace files
