/*
 * Walks the text one UTF-8 sequence at a time, replacing what XML bars and turning markup
 * characters into entities.
 */
#include "files/markup_text.h"

#include "files/utf8_text.h"

namespace files {

namespace {

bool xml_allows(char32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code != 0xFFFE &&
                                                       code != 0xFFFF);
}

}  // namespace

std::string markup_escaped(std::string_view text) {
  std::string out;
  // Only a first guess: an & grows from one byte to five.
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8_sequence(text, &code);
    if (length == 0 || !xml_allows(code)) {
      out += kReplacement;
      // A bad byte has length 0 and is dropped alone, so decoding resumes at the next one; a
      // barred U+FFFE goes whole, three bytes for one replacement.
      text.remove_prefix(length ? length : 1);
      continue;
    }
    switch (code) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace files
