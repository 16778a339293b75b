#pragma once
// The names of a run file's parts, as h5py and every other reader see them. The file holds
// one record a row:
//   /codes    N x 4096 uint16, one record a chunk, compressed
//   /read_at  N int64, the time each record was read, in ns since the epoch (UTC)
//   /sessions one row for each session that added records: its first record (from 0) and
//             the note it was given (UTF-8, NUL-padded to 200 bytes; empty when none was)
// and, as attributes of the file's root, the facts every record of the run shares.

#include <string_view>

namespace runs {

inline constexpr std::string_view kFormatName = "camview run";
inline constexpr int kFormatVersion = 1;

inline constexpr const char* kCodes = "codes";
inline constexpr const char* kReadAt = "read_at";
inline constexpr const char* kSessions = "sessions";
inline constexpr const char* kSessionFirstRecord = "first_record";
inline constexpr const char* kSessionNote = "note";
// read_at's attributes: its unit and where it counts from.
inline constexpr const char* kUnit = "unit";
inline constexpr std::string_view kUnitValue = "ns";
inline constexpr const char* kEpoch = "epoch";
inline constexpr std::string_view kEpochValue = "1970-01-01T00:00:00Z";

// The run's attributes.
inline constexpr const char* kFormat = "format";
inline constexpr const char* kFormatVersionName = "format_version";
inline constexpr const char* kProgramVersion = "program_version";
inline constexpr const char* kStartedAt = "started_at";
inline constexpr const char* kSource = "source";
inline constexpr const char* kCrate = "crate";
inline constexpr const char* kRecorderStation = "recorder_station";
inline constexpr const char* kTriggerStation = "trigger_station";
inline constexpr const char* kSamples = "samples";
inline constexpr const char* kVoltsPerCode = "volts_per_code";
inline constexpr const char* kCodeOffset = "code_offset";
// Written only when the user gave it.
inline constexpr const char* kSampleInterval = "sample_interval_s";
// Only when said: the user's note, and the simulated bench's signal and seed.
inline constexpr const char* kNote = "note";
inline constexpr const char* kSimSignal = "sim_signal";
inline constexpr const char* kSimSeed = "sim_seed";

}  // namespace runs
