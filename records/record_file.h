#pragma once
// The record file: a header of "#" lines that says what the record is, then its 4096 codes,
// one per line. numpy.loadtxt(f, comments='#') reads it as it stands, and so does the
// simulated recorder's --codes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_names.h"
#include "state/state.h"

namespace records {

inline constexpr const char* kRecordExtension = ".rec";
// Whether a file's name (or a path's last part) names a record file: "a.rec", "A.REC".
inline bool is_record_name(std::string_view name) {
  return files::has_extension(name, kRecordExtension);
}

struct Record {
  std::vector<std::uint16_t> codes;  // exactly N_max
  RecordInfo info;                   // a readout's source and time
};

// The whole file: the header of record_header.h, kind "record", then the codes.
std::string record_text(const Record& record);

// A record file's text back: its codes (see codes_reader.h) and, from its header, the format
// line, the source and the time of the readout (a time the system clock holds: the years
// 1678 to 2261), each once and before the codes, CR LF line ends as well as LF. Nothing, with
// *error naming the line, for anything else.
std::optional<Record> parse_record(std::string_view bytes, std::string* error);
// The same for a file by name, read within the bound of codes_reader.h.
std::optional<Record> read_record_file(const std::string& path, std::string* error);

// Why a record read at `time` cannot be written to a record file, which holds only the
// years whose every instant the system clock holds (1678 to 2261; a run's times may lie
// beyond them, to the clock's very ends); empty when it can.
std::string unwritable_time(std::chrono::system_clock::time_point time);

// "camview-YYYYMMDD-HHMMSS-mmm" for a time, in UTC, to the millisecond.
std::string file_stem(std::chrono::system_clock::time_point time);

}  // namespace records
