#pragma once
// Text from anywhere (a note, a file's name, an attribute another program wrote) as UTF-8,
// which the formats that hold text need: each byte that is not part of a well-formed
// sequence is shown as U+FFFD, the replacement character, as browsers and Python's
// "replace" show it.

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// The length of the well-formed UTF-8 sequence at the start of `text` (no overlong forms,
// no surrogates, nothing past U+10FFFF), its code point in *code; 0 when there is none.
std::size_t utf8_sequence(std::string_view text, char32_t* code);
bool is_utf8(std::string_view text);
// Each byte outside a well-formed sequence as U+FFFD; `text` itself when it is UTF-8.
std::string utf8_text(std::string_view text);
// As utf8_text, and each control character (C0, DEL, C1) as U+FFFD too: a text a picture
// draws on one line.
std::string drawn_text(std::string_view text);

inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace files
