#pragma once
// Key scripts for the headless screen. Each character is one key byte, except that `<`
// always opens a token, which must be exactly one of (case-insensitive):
//   <up> <down> <left> <right>   the arrows: a 0 byte, then H, P, K or M
//   <pgup> <pgdn> <home> <end>   Page Up, Page Down, Home, End: a 0 byte, then I, Q, G or O
//   <f1> ... <f10>               the function keys: a 0 byte, then 59 ... 68
//   <esc> <enter>                27 and 13
//   <0xNN>                       the byte NN, two hex digits
//   <lt>                         a literal <
// Anything else after a `<` is refused.

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The longest key-script file read (a script on the command line is bounded by the system).
inline constexpr size_t kMaxKeyScriptFile = size_t{1} << 20;

// The key bytes of a script, or nothing (with *error set) when a token is malformed.
std::optional<std::string> parse_key_script(std::string_view script, std::string* error);

// The key bytes of a key-script file ("-" is standard input), at most kMaxKeyScriptFile
// bytes; nothing, with *error saying why ("FILE: line 3: ..." for a bad token), when it
// cannot be read, is longer or holds a malformed token. Its line breaks only lay the script
// out: they are not keys (<0x0a> is one), and a token does not run over one.
std::optional<std::string> read_key_script_file(const std::string& path, std::string* error);

}  // namespace cli
