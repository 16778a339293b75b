#pragma once
// The shared secret a server asks of every call when it listens beyond the loopback: read
// from a file both machines hold, sent in each call's metadata and compared in constant time.

#include <optional>
#include <string>
#include <string_view>

namespace net {

inline constexpr const char* kTokenMetadata = "camview-token";
inline constexpr size_t kLongestToken = 1024;

// The token in `path`: its one line (a final line break is no part of it), 16 to
// kLongestToken printable bytes. Nothing, with *why, when the file gives none.
std::optional<std::string> read_token_file(const std::string& path, std::string* why);

// True when the two are the same, in a time that depends on their lengths only.
bool same_token(std::string_view given, std::string_view expected);

}  // namespace net
