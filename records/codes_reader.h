#pragma once
// Reading a record's codes: whole numbers 0 to 65535 separated by whitespace, exactly 4096 of
// them, with "#" starting a comment that runs to the end of its line (the header of a record
// file). What is read is bounded, and what is echoed in a message is cut and escaped, so a
// hostile or mistaken input (a device, a huge token, binary garbage) costs little and prints
// nothing raw.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

inline constexpr std::size_t kRecordCodes = 4096;
// No record file comes near this: 4096 codes of 5 digits with their line ends and a header
// are under 30 KiB. What is longer is refused without being read further.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;

struct Comment {
  std::int64_t line;      // counted from 1
  std::string_view text;  // after the "#", without the line end (LF or CR LF)
  bool after_codes;       // a code came before it
};

// Sees each comment as it is read, so that none needs keeping: false, with *error set,
// refuses the file.
using CommentReader = std::function<bool(const Comment& comment, std::string* error)>;

struct Codes {
  std::vector<std::uint16_t> codes;  // exactly kRecordCodes
};

// A message about one line of a file: "line 7: <what>".
std::string at_line(std::int64_t line, const std::string& what);

// Parses the bytes of a whole file, handing each comment to `read_comment` when given.
// Nothing on failure, with *error naming the line ("line 7: ...").
std::optional<Codes> parse_codes(std::string_view bytes, std::string* error,
                                 const CommentReader& read_comment = {});

// The bytes of a file, at most kMaxRecordBytes of them: "cannot read: <the system's reason>"
// when it cannot be opened or read (a directory, for one), and a refusal when it is longer.
std::optional<std::string> read_file_bounded(const std::string& path, std::string* error);

// read_file_bounded, then parse_codes.
std::optional<Codes> read_codes_file(const std::string& path, std::string* error);

}  // namespace records
