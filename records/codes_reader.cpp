/*
 * Reads a record's text: whole numbers separated by white space, with comments from '#' to the end
 * of the line. parse_codes makes one pass over the bytes, counting lines for its messages, and
 * succeeds with exactly kRecordCodes values. read_codes_file feeds it a file loaded under the same
 * size limit that it checks itself. Failures return nothing and leave the reason in *error.
 */
#include "records/codes_reader.h"

#include <limits>
#include <utility>

#include "files/input_file.h"
#include "files/shown_text.h"

namespace records {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string too_long() {
  return "the file is longer than " + std::to_string(kMaxRecordBytes) +
         " bytes, far more than a record holds";
}

// The token's value, or nothing when it is not a whole number 0 to 65535. Leading zeros
// are allowed; the value saturates so a long run of digits cannot overflow.
std::optional<std::uint32_t> code_value(std::string_view token, bool* all_digits) {
  std::uint32_t value = 0;
  *all_digits = true;
  for (const char c : token) {
    if (!is_digit(c)) {
      *all_digits = false;
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // 1 << 20 stays above the limit after another digit, and ten times it still fits 32 bits. The
    // loop goes on instead of returning so that 70000x is reported as not a code rather than out
    // of range.
    if (value > std::numeric_limits<std::uint16_t>::max()) value = 1 << 20;
  }
  if (value > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return value;
}

}  // namespace

std::string at_line(std::int64_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

std::optional<Codes> parse_codes(std::string_view bytes, std::string* error,
                                 const CommentReader& read_comment) {
  if (bytes.size() > kMaxRecordBytes) {
    *error = too_long();
    return std::nullopt;
  }
  Codes read;
  read.codes.reserve(kRecordCodes);
  std::int64_t line = 1;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const char c = bytes[at];
    if (c == '\n') {
      ++line;
      ++at;
    } else if (is_space(c)) {
      ++at;
    } else if (c == '#') {
      // Without a further newline find returns npos, and min turns that into the end of the input.
      const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
      std::string_view text = bytes.substr(at + 1, end - at - 1);
      if (text.ends_with('\r')) text.remove_suffix(1);
      // The last field tells the reader whether a code came before this comment. A reader that
      // returns false ends the parse and has to set *error itself; with no reader, comments are
      // skipped.
      if (read_comment && !read_comment({line, text, !read.codes.empty()}, error)) {
        return std::nullopt;
      }
      // Stops on the newline, not past it, so that the loop counts the line.
      at = end;
    } else {
      // A '#' ends a token too, so 12#x is the code 12 and a comment. The token has at least one
      // character, since c is neither space nor '#'.
      std::size_t end = at;
      while (end < bytes.size() && !is_space(bytes[end]) && bytes[end] != '#') ++end;
      const std::string_view token = bytes.substr(at, end - at);
      bool all_digits = false;
      const auto value = code_value(token, &all_digits);
      if (!value) {
        *error = at_line(line, all_digits ? files::shown_text(token, false) +
                                                " is out of range (codes are 0 to 65535)"
                                          : files::shown_text(token, true) +
                                                " is not a code (a whole number 0 to 65535)");
        return std::nullopt;
      }
      // Tested before storing, so the message names the line of the first surplus code.
      if (read.codes.size() == kRecordCodes) {
        *error = at_line(line, "more than " + std::to_string(kRecordCodes) + " codes");
        return std::nullopt;
      }
      read.codes.push_back(static_cast<std::uint16_t>(*value));
      at = end;
    }
  }
  // Too few codes is the one mismatch left here, as a surplus has already returned.
  if (read.codes.size() != kRecordCodes) {
    // A line end that closes the last line does not open another.
    const std::int64_t last_line =
        !bytes.empty() && bytes.back() == '\n' && line > 1 ? line - 1 : line;
    *error = at_line(last_line, "the file ends after " + std::to_string(read.codes.size()) +
                                    " codes; a record has " + std::to_string(kRecordCodes));
    return std::nullopt;
  }
  return read;
}

std::optional<std::string> read_file_bounded(const std::string& path, std::string* error) {
  files::BoundedInput input = files::read_bounded(path, kMaxRecordBytes);
  if (input.error != 0) {
    *error = files::cannot_read(input.error);
    return std::nullopt;
  }
  if (input.too_long) {
    *error = too_long();
    return std::nullopt;
  }
  // A plain return would copy the bytes, because a member of a local is not moved from implicitly.
  return std::move(input.bytes);
}

std::optional<Codes> read_codes_file(const std::string& path, std::string* error) {
  const std::optional<std::string> bytes = read_file_bounded(path, error);
  if (!bytes) return std::nullopt;
  return parse_codes(*bytes, error);
}

}  // namespace records
