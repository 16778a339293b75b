/*
 * Turns file names into URL text and download headers, and turns request text back into bytes.
 * Encoding and the header's fallback name both work byte by byte and share one ASCII test that
 * ignores the locale; decoding is left to libmicrohttpd.
 */
#include "serve/url_text.h"

#include <microhttpd.h>

#include "files/utf8_text.h"

namespace serve {

namespace {

bool ascii_alnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string url_encoded(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // A plain char may be negative, which would make the shift below index before kHex; as
    // unsigned, byte 0xC3 gives "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (ascii_alnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string url_decoded(std::string_view text) {
  std::string decoded(text);
  // The library decodes in place and says how long the result is: a %00 is a byte of it.
  decoded.resize(MHD_http_unescape(decoded.data()));
  return decoded;
}

std::string attachment(std::string_view file_name) {
  std::string plain(file_name);
  for (char& c : plain) {
    const auto byte = static_cast<unsigned char>(c);
    // Quotes, backslashes and line breaks become '_' too, so none can end the quoted name: "a
    // b.txt" gives "a_b.txt" here and "a%20b.txt" in the second form.
    if (!ascii_alnum(byte) && c != '.' && c != '_' && c != '+' && c != '-') c = '_';
  }
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" +
         url_encoded(files::utf8_text(file_name));
}

}  // namespace serve
