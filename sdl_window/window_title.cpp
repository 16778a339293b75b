#include "sdl_window/window_title.h"

namespace sdl_window {

std::string one_line(const char* text) {
  std::string result;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte <= ' ' || byte == 127) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += *c;
    }
  }
  while (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

std::string window_title(const std::string& console_text, const std::string& wait_notice) {
  std::string title = kProgramName;
  for (const std::string* part : {&console_text, &wait_notice}) {
    // Plain ASCII: a window manager that reads only the legacy title property shows it too.
    if (!part->empty()) title += " - " + *part;
  }
  return title;
}

}  // namespace sdl_window
