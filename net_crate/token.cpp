/*
 * Reads a token from a file, strips its line end and checks its form, and compares two tokens
 * without stopping at the first difference.
 */
#include "net_crate/token.h"

#include "files/input_file.h"

namespace net {

std::optional<std::string> read_token_file(const std::string& path, std::string* why) {
  // The 2 extra bytes leave room for "\r\n" after a token of 1024 bytes.
  const files::BoundedInput input = files::read_bounded(path, kLongestToken + 2);
  if (input.error != 0) {
    *why = path + ": " + files::cannot_read(input.error);
    return std::nullopt;
  }
  std::string token = input.bytes;
  // Only one line break goes; a second one stays and fails the printable check below.
  if (token.ends_with("\r\n")) {
    token.resize(token.size() - 2);
  } else if (token.ends_with('\n')) {
    token.pop_back();
  }
  constexpr size_t kShortest = 16;
  bool printable = true;
  for (const char c : token) printable = printable && c > 0x20 && c < 0x7f;
  if (input.too_long || token.size() < kShortest || token.size() > kLongestToken || !printable) {
    *why = path + ": a token is one line of " + std::to_string(kShortest) + " to " +
           std::to_string(kLongestToken) + " printable bytes without spaces";
    return std::nullopt;
  }
  return token;
}

bool same_token(std::string_view given, std::string_view expected) {
  // Every byte of the expected token is looked at whatever the given one holds.
  unsigned difference = given.size() == expected.size() ? 0u : 1u;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Past its end a shorter token reads as 0, so the index stays in range.
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= g ^ static_cast<unsigned char>(expected[i]);
  }
  return difference == 0;
}

}  // namespace net
