#include "files/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace files {

BoundedInput read_bounded(const std::string& path, std::size_t max_bytes) {
  BoundedInput input;
  const bool standard_input = path == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    input.error = errno;
    return input;
  }
  // One byte past the bound shows that the file is too long without reading the rest.
  input.bytes.resize(max_bytes + 1);
  std::size_t size = 0;
  while (size < input.bytes.size()) {
    const ssize_t got = ::read(fd, input.bytes.data() + size, input.bytes.size() - size);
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
