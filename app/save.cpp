#include "app/save.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/program_state.h"
#include "app/shown_record.h"
#include "files/output_file.h"
#include "runs/run_file.h"
#include "screen/graphics.h"

namespace records {

namespace {

constexpr const char* kPictureExtension = ".png";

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

// The n-th name of a stem: the stem, then stem_002, stem_003 ... Three digits sort in
// order; more are never needed within one millisecond, and still make a name.
std::string nth_name(const std::string& stem, int n) {
  if (n == 1) return stem;
  char number[16];
  std::snprintf(number, sizeof number, "_%03d", n);
  return stem + number;
}

// What a name adds for a record of a run: "-run3k-record5" for record 5 of run3k.h5, the
// run's name kept to letters, digits, '.', '_' and '-' and to 40 of them; nothing for a
// record that is no run's.
std::string run_part(const RecordInfo& info) {
  if (info.run_record <= 0) return "";
  std::string run = info.run_file;
  if (runs::is_run_name(run)) run.resize(run.size() - runs::kRunExtension.size());
  if (run.size() > 40) run.resize(40);
  for (char& c : run) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    if (!kept) c = '_';
  }
  return "-" + run + "-record" + std::to_string(info.run_record);
}

// The first stem free for both the record and the picture from the n-th name on, as a path
// without extension, with its number in *n. There is always one: a folder holds only so
// many files.
std::string free_base(const std::string& folder, std::chrono::system_clock::time_point time,
                      const RecordInfo& info, int* n) {
  const std::string stem = file_stem(time) + run_part(info);
  for (;; ++*n) {
    const std::string base = in_folder(folder, nth_name(stem, *n));
    if (!exists(base + kRecordExtension) && !exists(base + kPictureExtension)) return base;
  }
}

struct Written {
  std::string base;   // the stem's path (without extension), once the record has its name
  std::string error;  // why not; or, with a base, why the record may not last
};

// Writes the record under the first stem free for both the record and the picture.
Written write_record(const std::string& folder, const Record& record,
                     std::chrono::system_clock::time_point time) {
  // A record of a run may have been read at a time no record file holds: it would not open.
  if (std::string why = unwritable_time(record.info.read_at); !why.empty()) {
    return {{}, why};
  }
  const std::string text = record_text(record);
  for (int n = 1;; ++n) {
    const std::string base = free_base(folder, time, record.info, &n);
    files::OutputFile out;
    if (out.open(base + kRecordExtension, files::Replace::kNever) && out.write(text) &&
        out.commit()) {
      return {base, {}};
    }
    // Our own file, whose folder could not be synced after it took its name.
    if (out.in_place()) return {base, out.error()};
    // Taken by someone else between the look and the rename: try the next name (the look
    // must agree, or the next name would fare no better).
    if (out.error_number() == EEXIST && exists(base + kRecordExtension)) continue;
    return {{}, out.error()};
  }
}

const char* why_no_record(const State& s) {
  return s.record_info.source == RecordSource::kTestSignal
             ? "the test signal has no codes, so there is no record"
             : "the last readout gave up, so there is no record";
}

}  // namespace

KeepResult keep_record(const std::string& folder, const Record& record) {
  const Written written = write_record(folder, record, record.info.read_at);
  if (written.base.empty()) return {{}, written.error};
  return {written.base + kRecordExtension, written.error};
}

SaveResult save_shown(const ScreenState& s, const std::string& folder,
                      std::chrono::system_clock::time_point now) {
  const std::optional<Record> record = shown_record(s);
  std::string base;
  std::string unsynced;  // a file in place whose folder could not be synced
  if (record) {
    Written written = write_record(folder, *record, now);
    if (written.base.empty()) return {"Nothing saved: " + written.error, false};
    base = written.base;
    unsynced = written.error;
  } else {
    int n = 1;
    base = free_base(folder, now, s.record_info, &n);
  }
  const std::string picture = base + kPictureExtension;
  // Never over a picture that appeared since the name was found free.
  bool picture_in_place = false;
  std::string error = save_picture_png(s, picture, 1, files::Replace::kNever, &picture_in_place);
  if (!error.empty() && !picture_in_place) {
    // The record was made just now, under a name that was free: a failed save takes it
    // back, so the folder is left as it was.
    if (record) ::unlink((base + kRecordExtension).c_str());
    return {"Nothing saved: " + error, false};
  }
  if (unsynced.empty()) unsynced = error;
  std::string message = record ? "Saved " + base + kRecordExtension + " and " + picture
                               : "Saved " + picture + "; " + why_no_record(s);
  if (!unsynced.empty()) message += "; but " + unsynced;
  return {message, unsynced.empty()};
}

}  // namespace records
