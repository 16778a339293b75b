#pragma once
// Input files read with a bound, so that a device, an endless pipe or a huge file costs no
// more than the bound: the reading stops one byte past it. Nothing blocks silently: opening
// never waits (a FIFO with no writer yet), and a pipe, a terminal or a device that has given
// nothing after a short while is named on standard error, with what the reading waits for.

#include <cstddef>
#include <string>

namespace files {

struct BoundedInput {
  std::string bytes;      // what was read, at most the bound
  int error = 0;          // errno when the file could not be opened or read, else 0
  bool too_long = false;  // the file holds more than the bound
};

// How long a pipe or a device may keep the reading waiting before standard error says so.
inline constexpr int kQuietInputNoticeMs = 200;

// The bytes of `path` ("-" is standard input), at most `max_bytes` of them.
BoundedInput read_bounded(const std::string& path, std::size_t max_bytes);

// Why a file could not be read, as every reader says it after the file's name:
// "cannot read: <the system's reason>".
std::string cannot_read(int errno_value);

}  // namespace files
