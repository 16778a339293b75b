#pragma once
// Reading a record's codes: whole numbers 0 to 65535 separated by whitespace, exactly N_max
// of them, with "#" starting a comment that runs to the end of its line (the header of a record
// file). What is read is bounded, and what is echoed in a message is cut and escaped, so a
// hostile or mistaken input (a device, a huge token, binary garbage) costs little and prints
// nothing raw.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// No record file comes near this: 4096 codes of 5 digits with their line ends and a header
// are under 30 KiB. What is longer is refused without being read further.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;

struct Comment {
  std::int64_t line;  // counted from 1
  std::string text;   // after the "#", without the line end
};

// A record file's header has a few comments; only so many are kept, so that a file of
// nothing but "#" costs no more than its bytes.
inline constexpr std::size_t kMaxComments = 64;

struct Codes {
  std::vector<std::uint16_t> codes;  // exactly N_max
  std::vector<Comment> comments;     // the first kMaxComments
};

// A message about one line of a file: "line 7: <what>".
std::string at_line(std::int64_t line, const std::string& what);

// Parses the bytes of a whole file. Nothing on failure, with *error naming the line
// ("line 7: ...").
std::optional<Codes> parse_codes(std::string_view bytes, std::string* error);

// The bytes of a file, at most kMaxRecordBytes of them: "cannot read: <the system's reason>"
// when it cannot be opened or read (a directory, for one), and a refusal when it is longer.
std::optional<std::string> read_file_bounded(const std::string& path, std::string* error);

// read_file_bounded, then parse_codes.
std::optional<Codes> read_codes_file(const std::string& path, std::string* error);

// A token as a message shows it: at most a few dozen characters, bytes outside printable
// ASCII (and the quote and backslash) as \xNN, in quotes when asked, and its full length
// when it was cut.
std::string quoted_token(std::string_view token, bool quoted);

}  // namespace records
