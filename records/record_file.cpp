/*
 * Writes a record as the text of a record file and reads such text back. Writing puts the header
 * of record_header.h before the codes; reading gives parse_codes a callback that sorts each "#"
 * line by its prefix into local variables. What one line can show wrong is refused in the
 * callback, and what depends on the whole header is checked after parse_codes returns. Both
 * directions share the fact names and the format line, so changing those changes which files can
 * still be read. Callers have to ask unwritable_time before writing, since record_text does not
 * look at the year.
 */
#include "records/record_file.h"

#include <charconv>
#include <vector>

#include "files/shown_text.h"

#include "records/codes_reader.h"
#include "records/record_header.h"

namespace records {

namespace {

constexpr std::string_view kRecordKind = "record";

// A comment's text, as the codes reader keeps it after the "#": " name: value".
std::string fact_prefix(std::string_view name) {
  // The space stands for the one fact_line writes after the "#". The colon closes the name, so "
  // run: " does not match a line that begins " run record: ", whatever order the two are tested
  // in.
  std::string prefix = " ";
  prefix.append(name).append(": ");
  return prefix;
}

// The digits of text[from, from + count).
int digits_at(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// The first and last years whose every instant the system clock holds (it counts
// nanoseconds in 64 bits: from 1677-09-21 to 2262-04-11).
constexpr int kFirstYear = 1678;
constexpr int kLastYear = 2261;

enum class TimeFault { kNone, kShape, kRange };

// Sets *fault ahead of each group of tests to what a failure there would mean, so every early
// return leaves the right reason behind.
std::optional<std::chrono::system_clock::time_point> parse_iso_time(std::string_view text,
                                                                    TimeFault* fault) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
  *fault = TimeFault::kShape;
  if (text.size() != kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2),
            day = digits_at(text, 8, 2), hour = digits_at(text, 11, 2),
            minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2),
            millisecond = digits_at(text, 20, 3);
  using namespace std::chrono;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  // date.ok() knows the length of each month: 2026-02-30 is refused here, and so is a leap second
  // written as :60. Both count as a wrong shape.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  *fault = TimeFault::kRange;
  // Tested before the sum below becomes a time_point: year 9999 has a good shape, but its
  // nanoseconds do not fit in 64 bits.
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  *fault = TimeFault::kNone;
  return sys_days{date} + hours{hour} + minutes{minute} + seconds{second} +
         milliseconds{millisecond};
}

}  // namespace

std::string unwritable_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor goes back to the start of the day even before 1970. Cutting toward zero would turn
  // 1677-12-31T12:00 into 1678-01-01 and let it through.
  const int year{year_month_day{floor<days>(time)}.year()};
  if (year >= kFirstYear && year <= kLastYear) return "";
  return "its time read, " + iso_time(time) + ", is outside the years " +
         std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) +
         " that a record file holds";
}

// Whether a stated fact is the one this program reads: the same number, as a float holds
// it where the program's is one (0.0050 is 0.005; 1e30 and -0.005 are not).
bool same_fact(std::string_view stated, const std::string& expected) {
  double said = 0, known = 0;
  const auto read = [](std::string_view text, double* value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc{} && end == text.data() + text.size();
  };
  if (!read(stated, &said) || !read(expected, &known)) return false;
  // A point in the program's own text marks a float. Both sides are then rounded to float, so
  // digits beyond its precision do not count, while whole numbers are compared as doubles.
  const bool single = expected.find('.') != std::string::npos;
  return single ? float(said) == float(known) : said == known;
}

std::string file_stem(std::chrono::system_clock::time_point time) {
  // "2026-12-22T14:39:37.125Z" -> "camview-20261222-143937-125": of one width, so that the
  // names sort as the times do.
  const std::string iso = iso_time(time);
  return "camview-" + iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + "-" +
         iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2) + "-" + iso.substr(20, 3);
}

std::string record_text(const Record& record) {
  std::string text = header(kRecordKind, record.info);
  // 4096 codes of at most 5 digits and a line break take 24576 bytes, which leaves 8192 for the
  // header before the string has to grow.
  text.reserve(32 * 1024);
  for (const std::uint16_t code : record.codes) text += std::to_string(code) + "\n";
  return text;
}

std::optional<Record> parse_record(std::string_view bytes, std::string* error) {
  // The format line as the codes reader hands it: after its "#", without its line break.
  const std::string format = format_line(kRecordKind);
  // Drops the "#" in front and the line break behind, leaving " camview record, format 1". The
  // view points into `format`, which therefore has to stay a named variable.
  const std::string_view expected = std::string_view(format).substr(1, format.size() - 2);
  const std::string read_prefix = fact_prefix(kReadFact);
  const std::string source_prefix = fact_prefix(kSourceFact);
  const std::string interval_prefix = fact_prefix(kSampleIntervalFact);
  const std::string run_prefix = fact_prefix(kRunFact);
  const std::string run_record_prefix = fact_prefix(kRunRecordFact);
  const std::string note_prefix = fact_prefix(kNoteFact);
  std::int64_t format_at = 0, read_line = 0, source_line = 0, interval_line = 0, run_line = 0,
               run_record_line = 0;
  std::string run_file, note;
  // 0 here and in the interval below means that the file states none, the same values for which
  // header() leaves the lines out.
  std::int64_t run_record = 0;
  double sample_interval_s = 0;
  const std::vector<Fact> shared = module_fact_values();
  std::optional<std::chrono::system_clock::time_point> read_at;
  std::optional<RecordSource> source;
  // A fact once, before the codes: a second one, or one after them, is a file put together
  // by hand or by mistake, and which to believe is anyone's guess.
  const auto once = [](const Comment& comment, std::string_view what, std::int64_t* seen,
                       std::string* why) {
    if (comment.after_codes) {
      *why = at_line(comment.line, std::string(what) + " after the codes; the header comes first");
    } else if (*seen != 0) {
      *why = at_line(comment.line, "a second " + std::string(what) + " (the first is on line " +
                                       std::to_string(*seen) + ")");
    } else {
      *seen = comment.line;
      return true;
    }
    return false;
  };
  const auto read_comment = [&](const Comment& comment, std::string* why) {
    const std::string_view text = comment.text;
    // The first comment ahead of the codes has to be the format line, so no fact is believed
    // before the kind of file is known. A comment after the codes skips this test and is judged by
    // the ones below.
    if (format_at == 0 && !comment.after_codes) {
      if (text != expected) {
        *why = at_line(comment.line, "not a camview record file (its first line is \"#" +
                                         std::string(expected) + "\")");
        return false;
      }
      format_at = comment.line;
      return true;
    }
    if (text == expected) return once(comment, "format line", &format_at, why);
    if (text.starts_with(read_prefix)) {
      if (!once(comment, "\"read\" line", &read_line, why)) return false;
      TimeFault fault = TimeFault::kNone;
      read_at = parse_iso_time(text.substr(read_prefix.size()), &fault);
      if (fault == TimeFault::kShape) {
        *why = at_line(comment.line, "the time read is not like 2026-12-22T14:39:37.125Z");
      } else if (fault == TimeFault::kRange) {
        *why = at_line(comment.line, "the time read is outside the years " +
                                         std::to_string(kFirstYear) + " to " +
                                         std::to_string(kLastYear) + " that camview can hold");
      }
      return read_at.has_value();
    }
    if (text.starts_with(source_prefix)) {
      if (!once(comment, "\"source\" line", &source_line, why)) return false;
      source = parse_source(text.substr(source_prefix.size()));
      if (!source) {
        *why = at_line(comment.line, std::string("the source is neither \"") +
                                         source_name(RecordSource::kSimulatedBench) + "\" nor \"" +
                                         source_name(RecordSource::kRealCard) + "\"");
      }
      return source.has_value();
    }
    if (text.starts_with(run_record_prefix)) {
      if (!once(comment, "\"run record\" line", &run_record_line, why)) return false;
      const std::string_view number = text.substr(run_record_prefix.size());
      const auto [end, ec] =
          std::from_chars(number.data(), number.data() + number.size(), run_record);
      // from_chars accepts "-3" and stops at the "x" of "3x", hence the tests of the value and of
      // the end. A number beyond 64 bits comes back as an error in ec.
      if (ec != std::errc{} || end != number.data() + number.size() || run_record < 1) {
        *why = at_line(comment.line, "the run record is not a record number, 1 or more");
        return false;
      }
      return true;
    }
    if (text.starts_with(run_prefix)) {
      if (!once(comment, "\"run\" line", &run_line, why)) return false;
      run_file = fact_value(text.substr(run_prefix.size()));
      return true;
    }
    // Notes travel with the record, several joined as one, within a note's bound.
    if (text.starts_with(note_prefix) && !comment.after_codes) {
      // Notes "a" and "b" become "a; b", 4 bytes. The bound counts the joined text with its
      // escapes undone and is tested at each note, so reading stops at the first note that passes
      // it.
      note += (note.empty() ? "" : "; ") + fact_value(text.substr(note_prefix.size()));
      if (const std::string longer = note_too_long(note.size()); !longer.empty()) {
        *why = at_line(comment.line, longer);
        return false;
      }
      return true;
    }
    // The recorder's facts a file states are the ones this program reads its codes by: a
    // file that says otherwise holds codes of another module, which would be shown wrong.
    for (const Fact& fact : shared) {
      const std::string prefix = fact_prefix(fact.name);
      if (!text.starts_with(prefix) || comment.after_codes) continue;
      const std::string_view stated = text.substr(prefix.size());
      // Nothing requires these facts or counts them: a file without them is accepted, and so is a
      // repeat that agrees.
      if (same_fact(stated, fact.value)) return true;
      *why = at_line(comment.line, "the \"" + std::string(fact.name) + "\" is " +
                                       files::shown_text(stated, true) + ", not the " +
                                       fact.value + " this program reads the codes by");
      return false;
    }
    if (text.starts_with(interval_prefix)) {
      if (!once(comment, "\"sample interval\" line", &interval_line, why)) return false;
      const std::optional<double> interval =
          parse_sample_interval(text.substr(interval_prefix.size()));
      if (!interval) {
        *why =
            at_line(comment.line, "the sample interval is not like 2.5e-07 s, from 1 ps to 3600 s");
        return false;
      }
      sample_interval_s = *interval;
      return true;
    }
    // A comment that matches nothing is passed over, so a remark or an unknown fact does not
    // refuse a file.
    return true;
  };
  std::optional<Codes> codes = parse_codes(bytes, error, read_comment);
  if (!codes) return std::nullopt;
  // Reached by a bare list of codes with no comment in front: an unfit first comment would have
  // ended the reading already.
  if (format_at == 0) {
    *error = at_line(
        1, "not a camview record file (its first line is \"#" + std::string(expected) + "\")");
    return std::nullopt;
  }
  if (!read_at || !source) {
    *error = at_line(format_at,
                     std::string("the header does not say ") +
                         (!read_at ? "when the record was read" : "where the record came from"));
    return std::nullopt;
  }
  Record record;
  record.codes = std::move(codes->codes);
  if ((run_line == 0) != (run_record_line == 0)) {
    *error = at_line(run_line + run_record_line,
                     run_line == 0 ? "a \"run record\" line without the \"run\" it is of"
                                   : "a \"run\" line without the \"run record\"");
    return std::nullopt;
  }
  // Filled by position, so this order has to follow the order of RecordInfo's fields.
  record.info = {*source, *read_at, sample_interval_s, run_file, run_record, note};
  return record;
}

std::optional<Record> read_record_file(const std::string& path, std::string* error) {
  const std::optional<std::string> bytes = read_file_bounded(path, error);
  if (!bytes) return std::nullopt;
  return parse_record(*bytes, error);
}

}  // namespace records
