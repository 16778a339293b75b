/*
 * Turns key-script text into the raw bytes a keyboard would deliver: plain characters pass through
 * unchanged, and bracketed tokens are looked up and replaced by one or two bytes. One scanner
 * serves both a script given directly and a script file, which is read whole up to a size bound
 * and then scanned line by line, so that a message can name the line. A failure at any token
 * discards the bytes gathered so far, and the caller gets an empty optional with the reason in
 * *error.
 */
#include "cli/key_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "files/input_file.h"
#include "files/shown_text.h"

namespace cli {

namespace {

constexpr std::string_view kTokenForms =
    "<up> <down> <left> <right> <pgup> <pgdn> <home> <end> <f1>..<f10> <esc> <enter> <0xNN> "
    "<lt>";

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Knows lower-case digits only, because the token name has already been through lower(): <0x1B>
// arrives here as 1b. -1 means not a hex digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of one token (its lower-case name without the angle brackets), if it is one.
std::optional<std::string> token_bytes(const std::string& name) {
  // The braces build the string from a list of characters, so the leading 0 byte is kept; a C
  // string would end at it.
  auto extended = [](int scan) { return std::string{'\0', static_cast<char>(scan)}; };
  if (name == "up") return extended('H');
  if (name == "down") return extended('P');
  if (name == "left") return extended('K');
  if (name == "right") return extended('M');
  if (name == "pgup") return extended('I');
  if (name == "pgdn") return extended('Q');
  if (name == "home") return extended('G');
  if (name == "end") return extended('O');
  if (name == "esc") return std::string{'\x1b'};
  if (name == "enter") return std::string{'\r'};
  if (name == "lt") return std::string{'<'};
  // F1 to F10 send the scan codes 59 to 68; written without leading zeros.
  static const std::array<std::string, 10> function_keys = {"f1", "f2", "f3", "f4", "f5",
                                                            "f6", "f7", "f8", "f9", "f10"};
  for (size_t n = 0; n < function_keys.size(); ++n) {
    if (name == function_keys[n]) return extended(59 + static_cast<int>(n));
  }
  // The length check demands exactly two digits, so <0x1> is refused. <0x1b> gives 1 * 16 + 11 =
  // 27, the same byte as <esc>.
  if (name.size() == 4 && name.starts_with("0x")) {
    const int high = hex_digit(name[2]);
    const int low = hex_digit(name[3]);
    if (high >= 0 && low >= 0) return std::string{static_cast<char>(high * 16 + low)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_key_script(std::string_view script, std::string* error) {
  std::string bytes;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '<') {
      bytes += script[i];
      continue;
    }
    const size_t close = script.find('>', i + 1);
    // Without a closing > the token is the whole rest of the script, which the message then shows.
    const std::string_view token =
        script.substr(i, close == std::string_view::npos ? std::string_view::npos : close - i + 1);
    const auto token_key = close == std::string_view::npos
                               ? std::nullopt
                               : token_bytes(lower(token.substr(1, token.size() - 2)));
    if (!token_key) {
      *error =
          (close == std::string_view::npos ? "a key token without its >: " : "unknown key token ") +
          files::shown_text(token, false) + " (a < starts one of " + std::string(kTokenForms) +
          "; <lt> is a literal <)";
      return std::nullopt;
    }
    bytes += *token_key;
    // Leaves i on the >; the loop's own ++i steps past it.
    i = close;
  }
  return bytes;
}

std::optional<std::string> read_key_script_file(const std::string& path, std::string* error) {
  const std::string name = path == "-" ? "standard input" : path;
  const files::BoundedInput input = files::read_bounded(path, kMaxKeyScriptFile);
  if (input.error != 0) {
    *error = name + ": " + files::cannot_read(input.error);
    return std::nullopt;
  }
  if (input.too_long) {
    *error = name + ": the file holds more than " + std::to_string(kMaxKeyScriptFile) +
             " bytes of keys";
    return std::nullopt;
  }
  // Each line is a script of its own: its line break, LF or CR LF, only lays the keys out
  // (a CR elsewhere is the Enter key), and a token never runs over it.
  const std::string_view text = input.bytes;
  std::string keys;
  std::int64_t line = 1;
  for (std::size_t at = 0; at < text.size(); ++line) {
    // On a last line without a line break find returns npos, and min turns that into the end of
    // the text.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view keys_of_line = text.substr(at, end - at);
    // A CR is dropped only where an LF follows it; as the last byte of the file it stays and is a
    // key.
    if (end < text.size() && keys_of_line.ends_with('\r')) keys_of_line.remove_suffix(1);
    std::string why;
    const auto bytes = parse_key_script(keys_of_line, &why);
    if (!bytes) {
      *error = name + ": line " + std::to_string(line) + ": " + why;
      return std::nullopt;
    }
    keys += *bytes;
    // Steps over the LF. After a last line without one, at becomes size + 1, which ends the loop
    // too.
    at = end + 1;
  }
  return keys;
}

}  // namespace cli
