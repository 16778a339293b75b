#include "app/save.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/output_file.h"
#include "app/shown_record.h"
#include "screen/graphics.h"

namespace records {

namespace {

constexpr const char* kPictureExtension = ".png";
// Saves of one second share its stem; past this many the folder is not one a person uses.
constexpr int kMaxNamesPerStem = 1000;

// Whatever else stops a look (a folder that has gone, one that may not be searched) stops
// the write too, which then says why.
bool exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

std::string in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The first stem free for both the record and the picture from the n-th name on, as a path
// without extension, with its number in *n; empty when none is left.
std::string free_base(const std::string& folder, std::chrono::system_clock::time_point time,
                      int* n) {
  const std::string stem = file_stem(time);
  for (; *n <= kMaxNamesPerStem; ++*n) {
    const std::string base = in_folder(folder, *n == 1 ? stem : stem + "-" + std::to_string(*n));
    if (!exists(base + kRecordExtension) && !exists(base + kPictureExtension)) return base;
  }
  return {};
}

// Writes the record under the first stem free for both the record and the picture, and
// returns that stem's path (without extension); empty, with *error, on failure.
std::string write_record(const std::string& folder, const Record& record,
                         std::chrono::system_clock::time_point time, std::string* error) {
  const std::string text = record_text(record);
  for (int n = 1;; ++n) {
    const std::string base = free_base(folder, time, &n);
    if (base.empty()) break;
    files::OutputFile out;
    if (out.open(base + kRecordExtension, files::Replace::kNever) && out.write(text) &&
        out.commit()) {
      return base;
    }
    // Taken between the look and the rename: try the next name.
    if (exists(base + kRecordExtension)) continue;
    *error = out.error();
    return {};
  }
  *error = "cannot write " + in_folder(folder, file_stem(time)) + ": no free name";
  return {};
}

const char* why_no_record() {
  return record_info.source == RecordSource::kTestSignal
             ? "the test signal has no codes, so there is no record"
             : "the last readout gave up, so there is no record";
}

}  // namespace

std::string keep_record(const std::string& folder, const Record& record, std::string* path) {
  std::string error;
  const std::string base = write_record(folder, record, record.info.read_at, &error);
  if (base.empty()) return error;
  *path = base + kRecordExtension;
  return {};
}

SaveResult save_shown(const std::string& folder, std::chrono::system_clock::time_point now) {
  const std::optional<Record> record = shown_record();
  std::string base;
  if (record) {
    std::string error;
    base = write_record(folder, *record, now, &error);
    if (base.empty()) return {"Nothing saved: " + error, false};
  } else {
    int n = 1;
    base = free_base(folder, now, &n);
    if (base.empty()) return {"Nothing saved: no free name in " + folder, false};
  }
  const std::string picture = base + kPictureExtension;
  // Never over a picture that appeared since the name was found free.
  const std::string error = save_picture_png(picture, 1, files::Replace::kNever);
  if (record) {
    if (!error.empty()) {
      // The record was made just now, under a name that was free: a failed save takes it
      // back, so the folder is left as it was.
      ::unlink((base + kRecordExtension).c_str());
      return {"Nothing saved: " + error, false};
    }
    return {"Saved " + base + kRecordExtension + " and " + picture, true};
  }
  if (!error.empty()) return {"Nothing saved: " + error, false};
  return {"Saved " + picture + "; " + why_no_record(), true};
}

}  // namespace records
