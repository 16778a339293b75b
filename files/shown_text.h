#pragma once
// Text from a file or the command line as a message shows it, so that a hostile or mistaken
// input (a huge token, binary garbage, a terminal's escape codes) prints nothing raw.

#include <string>
#include <string_view>

namespace files {

// At most a few dozen bytes of `text`, those outside printable ASCII (and the quote and the
// backslash) as \xNN, in quotes when asked, and its full length when it was cut:
// "\x01abc" (cut; 100000 bytes).
std::string shown_text(std::string_view text, bool quoted);

}  // namespace files
