/*
 * Escapes a bounded prefix of the text byte by byte, so a huge input costs no more than a short
 * one.
 */
#include "files/shown_text.h"

#include <cstdio>

namespace files {

namespace {

constexpr std::size_t kShownBytes = 32;

}  // namespace

std::string shown_text(std::string_view text, bool quoted) {
  std::string shown = quoted ? "\"" : "";
  for (const char c : text.substr(0, kShownBytes)) {
    // Where char is signed, 0xff would otherwise widen to a negative int and print as ffffffff,
    // cut short by the buffer.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\' && c != '"') {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    }
  }
  if (quoted) shown += '"';
  if (text.size() > kShownBytes) shown += " (cut; " + std::to_string(text.size()) + " bytes)";
  return shown;
}

}  // namespace files
