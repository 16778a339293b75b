#pragma once
// The header every file about a record opens with, record files and report tables alike:
// a format line ("# camview record, format 1"), then one "# name: value" line for each fact
// of the record: when it was read, where it came from, the crate, the stations, the samples,
// volts per code and the code offset, the sample interval when it is known, the run and
// the record's number in it for a record of a run, and the note when there is one.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/state.h"

namespace records {

// The names of the facts a reader looks for.
inline constexpr std::string_view kReadFact = "read";
inline constexpr std::string_view kSourceFact = "source";
// Only in the header of a record whose sample interval is known.
inline constexpr std::string_view kSampleIntervalFact = "sample interval";
// Only in the header of a record saved from a run: the run file's name and the record's
// number in it, from 1.
inline constexpr std::string_view kRunFact = "run";
inline constexpr std::string_view kRunRecordFact = "run record";
// What the user said of the record (--note), when anything.
inline constexpr std::string_view kNoteFact = "note";

// "# camview KIND, format 1"
std::string format_line(std::string_view kind);
// The format line and every fact, each line ending in a line break.
std::string header(std::string_view kind, const RecordInfo& info);
// The facts every record shares, from the crate to the code offset, as header() gives them.
std::string module_facts();
// The same facts, each its name and its value as written.
struct Fact {
  std::string_view name;
  std::string value;
};
std::vector<Fact> module_fact_values();
// "# name: value" and a line break. The value keeps its line whatever it holds: a
// backslash as \\, a line break or tab as \n, \r or \t, any other control byte and any byte
// that is not UTF-8 as \xNN, so that the file stays one fact a line, UTF-8 throughout, and
// fact_value gives back the very bytes.
std::string fact_line(std::string_view name, std::string_view value);
// A fact's value as fact_line wrote it, its escapes undone (a backslash before anything
// else stays as it is, as it was in files written before).
std::string fact_value(std::string_view written);

// What the user says of a record (--note, a run's note, a record file's), within one bound
// wherever it comes from: short enough to read in a figure's subtitle.
inline constexpr std::size_t kLongestNote = 200;
// Empty when a note of `bytes` bytes fits; else why not.
std::string note_too_long(std::size_t bytes);

// Whether `datas` holds the codes the record was converted from: a readout's (or one read
// back from a file).
bool has_codes(RecordSource source);
// "simulated bench", "real card", "test signal", or "none" after a readout that gave up.
const char* source_name(RecordSource source);
// The readout's source a name stands for; only a readout's record is written to a file.
std::optional<RecordSource> parse_source(std::string_view text);
// The sample intervals a recorder's clock can have, with room on either side: from 1 ps (a
// terahertz) to an hour. Beyond them the tables' times and frequencies would overflow or
// lose their digits.
inline constexpr double kShortestSampleInterval_s = 1e-12;
inline constexpr double kLongestSampleInterval_s = 3600;
// A sample interval as the user writes it, a time as records/time_text.h reads it ("250ns",
// "1 us", "2.5e-07 s"), from 1 ps to 1 hour.
std::optional<double> parse_sample_interval(std::string_view text);
// "2.5e-07 s": the shortest text that parse_sample_interval reads back as the same value.
std::string sample_interval_text(double seconds);
// A time to its millisecond (the one before it, for a time before 1970), in milliseconds
// since 1970-01-01 UTC: the one rounding of a record's time that every output shows, which
// no time the clock holds overflows.
std::int64_t millisecond_of(std::chrono::system_clock::time_point time);
// A time as UTC ISO 8601 to the millisecond: "2026-12-22T14:39:37.125Z".
std::string iso_time(std::chrono::system_clock::time_point time);
// The time of the readout, or "none" for a record no readout took.
std::string read_time(const RecordInfo& info);

}  // namespace records
