#pragma once
// Saving what is on show into a folder, under names from the time that never replace a
// file: camview-YYYYMMDD-HHMMSS.rec and .png side by side, then -2, -3 ... when taken.
// Each file is written whole or not at all, so a failure leaves the folder as it was.

#include <chrono>
#include <string>

#include "records/record_file.h"

namespace records {

// The record as a .rec in `folder`, named from its time of reading. Empty on success with
// *path set; otherwise the reason.
std::string keep_record(const std::string& folder, const Record& record, std::string* path);

struct SaveResult {
  std::string message;  // one line for the console: what was saved, or why not
  bool complete;        // everything there was to save is saved
};

// The record shown (when it has codes) and the picture as it stands, named from `now`.
SaveResult save_shown(const std::string& folder, std::chrono::system_clock::time_point now);

}  // namespace records
