#pragma once
// Saving what is on show into a folder, under names from the time that never replace a
// file and sort as the times do: camview-YYYYMMDD-HHMMSS-mmm.rec and .png side by side,
// then _002, _003 ... when taken. Each file is written whole or not at all, so a failure
// leaves the folder as it was.

#include <chrono>
#include <string>

#include "records/record_file.h"
#include "screen/screen_state.h"

namespace records {

struct KeepResult {
  std::string path;   // the record's file, once it has its name
  std::string error;  // why it was not kept; or, with a path, why it may not last a power cut
};

// The record as a .rec in `folder`, named from its time of reading.
KeepResult keep_record(const std::string& folder, const Record& record);

struct SaveResult {
  std::string message;  // one line for the console: what was saved, or why not
  bool complete;        // everything there was to save is saved, and its folder synced
};

// The record shown (when it has codes) and the picture as it stands, named from `now`.
SaveResult save_shown(const ScreenState& s, const std::string& folder,
                      std::chrono::system_clock::time_point now);

}  // namespace records
