#include "report/record_facts.h"

#include <ctime>

#include "acquire/crate_modules.h"
#include "report/number_text.h"

namespace report {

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

bool has_codes(RecordSource source) {
  return source == RecordSource::kSimulatedBench || source == RecordSource::kRealCard;
}

std::string read_time(const RecordInfo& info) {
  if (!has_codes(info.source)) return "none";
  const std::time_t when = std::chrono::system_clock::to_time_t(info.read_at);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string csv_header(const char* format) {
  namespace recorder = acquire::recorder;
  std::string out;
  const auto fact = [&out](const char* name, const std::string& value) {
    out += "# ";
    out += name;
    out += ": ";
    out += value;
    out += '\n';
  };
  fact("format", format);
  fact("time", read_time(record_info));
  fact("source", source_name(record_info.source));
  fact("crate", std::to_string(acquire::kCrate));
  fact("recorder station", std::to_string(recorder::kStation));
  fact("trigger station", std::to_string(acquire::trigger::kStation));
  fact("samples", std::to_string(N_max));
  fact("volts per code", shortest(recorder::kVoltsPerCode));
  fact("code offset", std::to_string(recorder::kZeroVoltCode));
  return out;
}

}  // namespace report
