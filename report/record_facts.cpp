#include "report/record_facts.h"

#include <cstdio>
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
  using namespace std::chrono;
  const auto since_epoch = floor<milliseconds>(info.read_at.time_since_epoch());
  const std::time_t when = floor<seconds>(since_epoch).count();
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ",
                static_cast<int>((since_epoch % seconds(1)).count()));
  return text;
}

std::string csv_header(const char* kind) {
  namespace recorder = acquire::recorder;
  std::string out;
  const auto fact = [&out](const char* name, const std::string& value) {
    out += "# ";
    out += name;
    out += ": ";
    out += value;
    out += '\n';
  };
  out += "# camview ";
  out += kind;
  out += ", format 1\n";
  fact("read", read_time(record_info));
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
