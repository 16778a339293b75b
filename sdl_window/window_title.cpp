#include "sdl_window/window_title.h"

#include "files/shown_text.h"

namespace sdl_window {

namespace {

// The length of the UTF-8 sequence that starts text[at], or 0 when none does (a stray
// continuation byte, an overlong or cut sequence, a surrogate, past U+10FFFF).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the range of the byte after the lead
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = at + 2; i < at + length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_length(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
      continue;
    }
    out += files::shown_text(text.substr(at, 1), false);  // a byte of no character: \xNN
    ++at;
  }
  return out;
}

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
    // A name that is not UTF-8 (a folder's, in a message) would cost the title its text.
    if (!part->empty()) title += " - " + valid_utf8(*part);
  }
  return title;
}

}  // namespace sdl_window
