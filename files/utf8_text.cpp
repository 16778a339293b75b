/*
 * Decodes UTF-8 one sequence at a time. The yes-or-no check and both replacing functions walk a
 * shrinking view with the same decoder, so they agree on what is well-formed. A length of 0 stops
 * the check, but makes the replacers put in a mark and go on.
 */
#include "files/utf8_text.h"

namespace files {

std::size_t utf8_sequence(std::string_view text, char32_t* code) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t value = 0, least = 0;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a sequence cut short.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Six bits per byte: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below the 0x800 that three
  // bytes need.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

namespace {

bool is_control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::string replaced(std::string_view text, bool controls) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8_sequence(text, &code);
    if (length == 0 || (controls && is_control(code))) {
      out += kReplacement;
      // Dropping a single byte keeps a good character after a broken sequence: E2 82 41 gives two
      // marks, then "A".
      text.remove_prefix(1);
    } else {
      out += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace

bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = utf8_sequence(text, &code);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string utf8_text(std::string_view text) {
  return replaced(text, false);
}

std::string drawn_text(std::string_view text) {
  return replaced(text, true);
}

}  // namespace files
