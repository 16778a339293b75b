/*
 * Expands a script into key bytes in one pass: plain characters are copied, and text between angle
 * brackets is lowercased and looked up by token_bytes(). An unknown token ends the parse with an
 * error, while a '<' with no '>' after it counts as an ordinary key.
 */
#include "headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace headless {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower() is undefined for negative values, hence the unsigned char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The bytes of one token (its name without the angle brackets), if it is one.
std::optional<std::string> token_bytes(const std::string& name) {
  auto extended = [](char scan) { return std::string{'\0', scan}; };
  if (name == "up") return extended('H');
  if (name == "down") return extended('P');
  if (name == "left") return extended('K');
  if (name == "right") return extended('M');
  if (name == "esc") return std::string{'\x1b'};
  if (name == "enter") return std::string{'\r'};
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    // The end check refuses trailing characters, as in <f1x>. The scan codes run from 59 for <f1>
    // to 68 for <f10>.
    if (ec == std::errc{} && end == name.data() + name.size() && n >= 1 && n <= 10)
      return extended(static_cast<char>(58 + n));
  }
  if (name.size() == 4 && name.compare(0, 2, "0x") == 0) {
    int byte = 0;
    const auto [end, ec] = std::from_chars(name.data() + 2, name.data() + 4, byte, 16);
    // <0x1b> gives byte 27; <0x1g> stops short of the end and is refused.
    if (ec == std::errc{} && end == name.data() + 4) return std::string{static_cast<char>(byte)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_key_script(std::string_view script, std::string* error) {
  std::string bytes;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] == '<') {
      const size_t close = script.find('>', i + 1);
      if (close != std::string_view::npos) {
        if (auto token = token_bytes(lower(script.substr(i + 1, close - i - 1)))) {
          bytes += *token;
          // Leaves i on the '>', which the loop's ++i steps over.
          i = close;
          continue;
        }
        *error = "unknown key token " + std::string(script.substr(i, close - i + 1));
        return std::nullopt;
      }
    }
    bytes += script[i];
  }
  return bytes;
}

}  // namespace headless
