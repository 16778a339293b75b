#include "sim_crate/codes_file.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <sstream>

#include "sim_crate/signal.h"

namespace sim {

namespace {

std::string at_line(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

bool all_digits(const std::string& token) {
  for (const char c : token) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

}  // namespace

bool parse_codes(std::istream& in, std::vector<uint16_t>* codes, std::string* error) {
  std::vector<uint16_t> read;
  read.reserve(kRecordLength);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::istringstream words(text);
    std::string token;
    while (words >> token) {
      if (!all_digits(token)) {
        *error = at_line(line, "\"" + token + "\" is not a code (a whole number 0 to 65535)");
        return false;
      }
      unsigned long value = 0;
      const auto [end, result] = std::from_chars(token.data(), token.data() + token.size(), value);
      if (result != std::errc() || end != token.data() + token.size() ||
          value > std::numeric_limits<uint16_t>::max()) {
        *error = at_line(line, token + " is out of range (codes are 0 to 65535)");
        return false;
      }
      if (read.size() == kRecordLength) {
        *error = at_line(line, "more than " + std::to_string(kRecordLength) + " codes");
        return false;
      }
      read.push_back(static_cast<uint16_t>(value));
    }
  }
  if (read.size() != kRecordLength) {
    *error =
        at_line(line > 0 ? line : 1, "the file ends after " + std::to_string(read.size()) +
                                         " codes; a record has " + std::to_string(kRecordLength));
    return false;
  }
  *codes = std::move(read);
  return true;
}

}  // namespace sim
