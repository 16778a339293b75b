#include "serve/token.h"

#include <sys/stat.h>

#include <cstdio>

#include "files/input_file.h"

namespace serve {

namespace {

constexpr size_t kShortest = 16;
constexpr size_t kLongest = 256;

bool token_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string token_cookie(int port) {
  return "camview_token_" + std::to_string(port);
}

std::optional<std::string> read_token_file(const std::string& path, std::string* error) {
  // Its mode first, so that a secret others can see is not even read.
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    *error = "--token-file " + path + ": others than its owner may read or write it (mode " +
             mode + "): chmod 600 it";
    return std::nullopt;
  }
  const files::BoundedInput input = files::read_bounded(path, 4096);
  if (input.error != 0) {
    *error = "--token-file " + path + ": " + files::cannot_read(input.error);
    return std::nullopt;
  }
  std::string token = input.bytes.substr(0, input.bytes.find_first_of("\r\n"));
  bool plain = token.size() >= kShortest && token.size() <= kLongest;
  for (const char c : token) plain = plain && token_character(c);
  if (!plain) {
    *error = "--token-file " + path +
             ": its first line must be a token of 16 to 256 letters, digits, '-', '_', '.' or '~'";
    return std::nullopt;
  }
  return token;
}

bool token_matches(std::string_view token, std::string_view given) {
  // Every byte of the longest allowed token is compared, so the time tells nothing of how
  // much matched, nor of the token's length.
  unsigned char differ = token.size() == given.size() ? 0 : 1;
  for (size_t i = 0; i < kLongest; ++i) {
    const unsigned char a = i < token.size() ? static_cast<unsigned char>(token[i]) : 0;
    const unsigned char b = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    differ |= static_cast<unsigned char>(a ^ b);
  }
  if (given.size() > kLongest) differ = 1;
  // The compiler may not skip the loop on an early difference it cannot see through.
  volatile unsigned char result = differ;
  return result == 0;
}

}  // namespace serve
