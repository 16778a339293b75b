#include "runs/run_attribute_list.h"

#include "records/record_header.h"
#include "runs/run_layout.h"
#include "state/crate_modules.h"

namespace runs {

std::vector<RunAttribute> run_attributes(const RunFacts& facts) {
  namespace recorder = acquire::recorder;
  using Kind = RunAttribute::Kind;
  const auto text = [](const char* name, std::string value) {
    return RunAttribute{name, Kind::kText, std::move(value), 0};
  };
  const auto number = [](const char* name, Kind kind, double value) {
    return RunAttribute{name, kind, {}, value};
  };
  std::vector<RunAttribute> out = {
      text(kFormat, std::string(kFormatName)),
      number(kFormatVersionName, Kind::kInteger, kFormatVersion),
      text(kProgramVersion, facts.program_version),
      text(kStartedAt, facts.started_at),
      text(kSource, records::source_name(facts.source)),
      // 16-bit and 32-bit integers in the file, the volts a 32-bit float.
      number(kCrate, Kind::kInteger, acquire::kCrate),
      number(kRecorderStation, Kind::kInteger, recorder::kStation),
      number(kTriggerStation, Kind::kInteger, acquire::trigger::kStation),
      number(kSamples, Kind::kInteger, N_max),
      number(kVoltsPerCode, Kind::kFloat32, recorder::kVoltsPerCode),
      number(kCodeOffset, Kind::kInteger, recorder::kZeroVoltCode),
  };
  if (facts.sample_interval_s > 0) {
    out.push_back(number(kSampleInterval, Kind::kFloat64, facts.sample_interval_s));
  }
  return out;
}

}  // namespace runs
