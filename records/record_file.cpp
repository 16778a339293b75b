#include "records/record_file.h"

#include <cstdio>

#include "acquire/crate_modules.h"
#include "records/codes_reader.h"

namespace records {

namespace {

namespace recorder = acquire::recorder;
namespace trigger = acquire::trigger;

constexpr std::string_view kFormatLine = " camview record, format 1";
constexpr std::string_view kReadKey = " read: ";
constexpr std::string_view kSourceKey = " source: ";
constexpr std::string_view kSimulatedBench = "simulated bench";
constexpr std::string_view kRealCard = "real card";

std::string line_of(std::string_view key, const std::string& value) {
  return "#" + std::string(key) + value + "\n";
}

std::string at_line(std::int64_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The digits of text[from, from + count).
int digits_at(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

std::optional<std::chrono::system_clock::time_point> parse_iso_time(std::string_view text) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd.dddZ";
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
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return sys_days{date} + hours{hour} + minutes{minute} + seconds{second} +
         milliseconds{millisecond};
}

std::optional<RecordSource> parse_source(std::string_view text) {
  if (text == kSimulatedBench) return RecordSource::kSimulatedBench;
  if (text == kRealCard) return RecordSource::kRealCard;
  return std::nullopt;
}

std::string source_text(RecordSource source) {
  return std::string(source == RecordSource::kRealCard ? kRealCard : kSimulatedBench);
}

}  // namespace

std::string iso_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = floor<milliseconds>(time.time_since_epoch());
  const sys_days days =
      floor<std::chrono::days>(time_point<system_clock, milliseconds>(since_epoch));
  const year_month_day date{days};
  const hh_mm_ss<milliseconds> clock{since_epoch - days.time_since_epoch()};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                unsigned{date.month()}, unsigned{date.day()}, int(clock.hours().count()),
                int(clock.minutes().count()), int(clock.seconds().count()),
                int(clock.subseconds().count()));
  return text;
}

std::string file_stem(std::chrono::system_clock::time_point time) {
  // "2026-12-22T14:39:37.125Z" -> "camview-20261222-143937"
  const std::string iso = iso_time(time);
  return "camview-" + iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + "-" +
         iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2);
}

std::string record_text(const Record& record) {
  std::string text;
  text.reserve(32 * 1024);
  text += "#" + std::string(kFormatLine) + "\n";
  text += line_of(kReadKey, iso_time(record.info.read_at));
  text += line_of(kSourceKey, source_text(record.info.source));
  text += line_of(" crate: ", std::to_string(acquire::kCrate));
  text += line_of(" recorder station: ", std::to_string(recorder::kStation));
  text += line_of(" trigger station: ", std::to_string(trigger::kStation));
  text += line_of(" samples: ", std::to_string(kRecordCodes));
  // The float nearest 0.005 is what the conversion multiplies by; the file names the
  // decimal it stands for.
  text += line_of(" volts per code: ", "0.005");
  text += line_of(" code offset: ", std::to_string(recorder::kZeroVoltCode));
  for (const std::uint16_t code : record.codes) text += std::to_string(code) + "\n";
  return text;
}

std::optional<Record> parse_record(std::string_view bytes, std::string* error) {
  std::optional<Codes> codes = parse_codes(bytes, error);
  if (!codes) return std::nullopt;
  if (codes->comments.empty() || codes->comments.front().text != kFormatLine) {
    const std::int64_t line = codes->comments.empty() ? 1 : codes->comments.front().line;
    *error = at_line(line, "not a camview record file (its first line is \"#" +
                               std::string(kFormatLine) + "\")");
    return std::nullopt;
  }
  Record record;
  std::optional<std::chrono::system_clock::time_point> read_at;
  std::optional<RecordSource> source;
  for (const Comment& comment : codes->comments) {
    const std::string_view text = comment.text;
    if (text.starts_with(kReadKey)) {
      read_at = parse_iso_time(text.substr(kReadKey.size()));
      if (!read_at) {
        *error = at_line(comment.line, "the time read is not like 2026-12-22T14:39:37.125Z");
        return std::nullopt;
      }
    } else if (text.starts_with(kSourceKey)) {
      source = parse_source(text.substr(kSourceKey.size()));
      if (!source) {
        *error = at_line(comment.line, "the source is neither \"" + std::string(kSimulatedBench) +
                                           "\" nor \"" + std::string(kRealCard) + "\"");
        return std::nullopt;
      }
    }
  }
  if (!read_at || !source) {
    *error = at_line(codes->comments.front().line,
                     std::string("the header does not say ") +
                         (!read_at ? "when the record was read" : "where the record came from"));
    return std::nullopt;
  }
  record.codes = std::move(codes->codes);
  record.info = {*source, *read_at};
  return record;
}

std::optional<Record> read_record_file(const std::string& path, std::string* error) {
  const std::optional<std::string> bytes = read_file_bounded(path, error);
  if (!bytes) return std::nullopt;
  return parse_record(*bytes, error);
}

}  // namespace records
