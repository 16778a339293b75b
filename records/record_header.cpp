/*
 * Builds the "#" lines that head a file about a record and reads single values back from them.
 * header() joins the format line, the facts of the readout, those of the modules and then the
 * optional ones, passing each value through fact_line so that it stays on one line. Writers and
 * readers come in pairs, such as fact_line with fact_value and source_name with parse_source, and
 * each pair has to change together. Times are cut to the millisecond in one place, millisecond_of,
 * before iso_time splits them into fields.
 */
#include "records/record_header.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "files/utf8_text.h"
#include "records/time_text.h"
#include "state/crate_modules.h"
#include "state/state.h"

namespace records {

namespace {

// The shortest decimal that reads back as the float itself: 0.005, not 0.00499999989.
std::string shortest(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

std::string format_line(std::string_view kind) {
  return "# camview " + std::string(kind) + ", format 1\n";
}

std::string fact_line(std::string_view name, std::string_view value) {
  std::string out = "# ";
  out += name;
  out += ": ";
  while (!value.empty()) {
    char32_t code = 0;
    const std::size_t length = files::utf8_sequence(value, &code);
    const char c = value.front();
    // Doubled so that a value holding a backslash followed by an "n" is not read back as a line
    // break.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (length == 0 || code < 0x20 || code == 0x7f) {
      // Backslash, "x", two digits and the closing zero make 5. Through unsigned char the byte
      // 0xff prints as ff; a negative char would be widened and print more digits.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      // The whole sequence is copied and taken off at once. The step at the loop's end takes off a
      // single byte, so after a bad byte the scan resumes at the very next one.
      out += value.substr(0, length);
      value.remove_prefix(length);
      continue;
    }
    value.remove_prefix(1);
  }
  out += '\n';
  return out;
}

std::string fact_value(std::string_view written) {
  std::string out;
  out.reserve(written.size());
  const auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char c = written[i];
    // A backslash that ends the text gets a zero as its next character, matches no escape and is
    // kept.
    const char next = i + 1 < written.size() ? written[i + 1] : '\0';
    if (c != '\\') {
      out += c;
    } else if (next == '\\' || next == 'n' || next == 'r' || next == 't') {
      out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : '\\';
      ++i;
    } else if (next == 'x' && i + 3 < written.size() && hex(written[i + 2]) >= 0 &&
               hex(written[i + 3]) >= 0) {
      // For \x41 this is 4 * 16 + 1 = 65, an "A"; the 3 added to i and the loop's own step pass
      // all four characters.
      out += static_cast<char>(hex(written[i + 2]) * 16 + hex(written[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

std::string note_too_long(std::size_t bytes) {
  if (bytes <= kLongestNote) return "";
  return "a note is at most " + std::to_string(kLongestNote) + " bytes, and this one is " +
         std::to_string(bytes);
}

std::string header(std::string_view kind, const RecordInfo& info) {
  std::string out = format_line(kind) + fact_line(kReadFact, read_time(info)) +
                    fact_line(kSourceFact, source_name(info.source)) + module_facts();
  if (info.sample_interval_s > 0) {
    out += fact_line(kSampleIntervalFact, sample_interval_text(info.sample_interval_s));
  }
  // Written both or neither, as parse_record refuses one without the other.
  if (info.run_record > 0) {
    out += fact_line(kRunFact, info.run_file);
    out += fact_line(kRunRecordFact, std::to_string(info.run_record));
  }
  if (!info.note.empty()) out += fact_line(kNoteFact, info.note);
  return out;
}

// parse_record compares a file's facts with these same values, so a changed constant makes it
// refuse files that state the old one.
std::vector<Fact> module_fact_values() {
  namespace recorder = acquire::recorder;
  return {{"crate", std::to_string(acquire::kCrate)},
          {"recorder station", std::to_string(recorder::kStation)},
          {"trigger station", std::to_string(acquire::trigger::kStation)},
          {"samples", std::to_string(N_max)},
          {"volts per code", shortest(recorder::kVoltsPerCode)},
          {"code offset", std::to_string(recorder::kZeroVoltCode)}};
}

std::string module_facts() {
  std::string out;
  for (const Fact& fact : module_fact_values()) out += fact_line(fact.name, fact.value);
  return out;
}

bool has_codes(RecordSource source) {
  return source == RecordSource::kSimulatedBench || source == RecordSource::kRealCard;
}

const char* source_name(RecordSource source) {
  switch (source) {
    case RecordSource::kTestSignal:
      return "test signal";
    case RecordSource::kSimulatedBench:
      return "simulated bench";
    case RecordSource::kRealCard:
      return "real card";
    case RecordSource::kNone:
      break;
  }
  return "none";
}

std::optional<RecordSource> parse_source(std::string_view text) {
  for (const RecordSource source : {RecordSource::kSimulatedBench, RecordSource::kRealCard}) {
    if (text == source_name(source)) return source;
  }
  return std::nullopt;
}

std::optional<double> parse_sample_interval(std::string_view text) {
  const std::optional<double> seconds = parse_time_s(text);
  // Both ends are allowed: "1h" is 3600 s and passes, while "0.5ps" does not.
  if (!seconds || !(*seconds >= kShortestSampleInterval_s && *seconds <= kLongestSampleInterval_s)) {
    return std::nullopt;
  }
  return seconds;
}

std::string sample_interval_text(double seconds) {
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
  return std::string(text, end) + " s";
}

std::int64_t millisecond_of(std::chrono::system_clock::time_point time) {
  // In whole numbers of the clock's own ticks: a division, never a product that overflows.
  using namespace std::chrono;
  const std::int64_t ns = duration_cast<nanoseconds>(time.time_since_epoch()).count();
  constexpr std::int64_t kPerMillisecond = 1'000'000;
  // Division cuts toward zero, so a negative remainder takes one more off: -1 ns gives 0 - 1 = -1
  // ms, while -1000000 ns gives -1 with no remainder.
  return ns / kPerMillisecond - (ns % kPerMillisecond < 0 ? 1 : 0);
}

std::string iso_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const milliseconds since_epoch{millisecond_of(time)};
  // floor keeps the time of day from going negative: -1 ms falls on 1969-12-31 with 86399999 ms
  // left, which is 23:59:59.999.
  const sys_days days{floor<std::chrono::days>(since_epoch)};
  const year_month_day date{days};
  const hh_mm_ss<milliseconds> clock{since_epoch - days.time_since_epoch()};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()}, int(clock.hours().count()),
                int(clock.minutes().count()), int(clock.seconds().count()),
                int(clock.subseconds().count()));
  return text;
}

std::string read_time(const RecordInfo& info) {
  return has_codes(info.source) ? iso_time(info.read_at) : "none";
}

}  // namespace records
