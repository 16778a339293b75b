#pragma once
// The window's title line, which also carries what a user at the window would otherwise
// miss: console messages and what a long wait is waiting for.

#include <string>
#include <string_view>

namespace sdl_window {

inline constexpr const char* kProgramName = "camview";

// Console text as one line: line breaks and other control characters become single
// spaces, and the blank lines that open a console message go.
std::string one_line(const char* text);

// The text with each byte that is not part of valid UTF-8 shown as \xNN.
std::string valid_utf8(std::string_view text);

// "camview", then each non-empty part after a dash, as valid UTF-8.
std::string window_title(const std::string& console_text, const std::string& wait_notice);

}  // namespace sdl_window
