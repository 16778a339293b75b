#pragma once
// Key scripts for the headless screen: each character is one key byte, except the
// case-insensitive tokens <up> <down> <left> <right> <f1>..<f10> <esc> <enter> <0xNN>.

#include <optional>
#include <string>
#include <string_view>

namespace headless {

// The key bytes of a script, or nothing (with *error set) when a token is malformed.
std::optional<std::string> parse_key_script(std::string_view script, std::string* error);

}  // namespace headless
