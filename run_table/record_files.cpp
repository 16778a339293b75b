/*
 * Turns a list of files and folders into one sequence of record files ordered by time. Folders are
 * expanded first, then the start of each file is read for its time, the paths are sorted on it,
 * and the sequence keeps only the sorted paths. A record's contents are read when it is asked for,
 * so a file that cannot be read as a record does not stop the sequence from being made.
 */
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>

#include "files/input_file.h"
#include "records/record_file.h"
#include "records/record_header.h"
#include "run_table/name_order.h"
#include "run_table/record_sequence.h"

namespace run_table {

namespace {

// A record file's header is far shorter than this; its time is all that ordering needs.
constexpr size_t kHeaderBytes = 2048;

// The time of the readout as the header writes it, or empty. Its text (UTC, fixed width)
// sorts as the times do.
std::string read_time_text(const std::string& path) {
  const files::BoundedInput input = files::read_bounded(path, kHeaderBytes);
  const std::string prefix = records::fact_line(records::kReadFact, "");
  // The line made with an empty value, less its last character, is what a matching line must start
  // with; the rest of that line is the value.
  const std::string_view fact = std::string_view(prefix).substr(0, prefix.size() - 1);
  std::string_view text = input.bytes;
  while (text.starts_with('#')) {
    const size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    if (line.starts_with(fact)) return std::string(line.substr(fact.size()));
    // Steps past the newline too; the bound covers a last line cut off without one, where end + 1
    // would lie beyond the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return {};
}

class RecordFiles final : public RecordSequence {
 public:
  explicit RecordFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  size_t size() const override { return paths_.size(); }
  int64_t number(size_t i) const override { return static_cast<int64_t>(i) + 1; }
  std::string name(size_t i) const override { return paths_[i]; }
  std::string file_name(size_t i) const override {
    return std::filesystem::path(paths_[i]).filename().string();
  }
  // Leaves record->shuffled as it finds it; the base class's read_some clears it before each call.
  bool read(size_t i, RunRecord* record, std::string* error) const override {
    auto read = records::read_record_file(paths_[i], error);
    if (!read) return false;
    record->codes = std::move(read->codes);
    record->info = read->info;
    return true;
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace

std::unique_ptr<RecordSequence> record_files(const std::vector<std::string>& inputs,
                                             std::string* error) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const std::string& input : inputs) {
    std::error_code failure;
    // A path that cannot be examined gives false here as well, so it is kept as a file rather than
    // refused.
    if (!fs::is_directory(input, failure)) {
      paths.push_back(input);
      continue;
    }
    const size_t before = paths.size();
    for (fs::directory_iterator it(input, failure), end; !failure && it != end;
         it.increment(failure)) {
      if (records::is_record_name(it->path().string()) && it->is_regular_file(failure)) {
        paths.push_back(it->path().string());
      }
    }
    if (failure) {
      *error = input + ": cannot list: " + failure.message();
      return nullptr;
    }
    // Compared with the count before this folder, so an empty folder is an error even when earlier
    // inputs gave files.
    if (paths.size() == before) {
      *error = input + ": no record files (" + records::kRecordExtension + ") in it";
      return nullptr;
    }
  }
  // A file whose header gives no time goes last: it will be refused when read.
  std::vector<std::tuple<bool, std::string, std::string>> keyed;
  // Each time is read once here, before sorting, so that comparisons open no files.
  for (std::string& path : paths) {
    std::string time = read_time_text(path);
    keyed.emplace_back(time.empty(), std::move(time), std::move(path));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // When just one of the two has a time, that one goes first: the answer is true if it is b that
    // lacks it.
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
    return natural_less(std::get<2>(a), std::get<2>(b));
  });
  paths.clear();
  for (auto& entry : keyed) paths.push_back(std::move(std::get<2>(entry)));
  return std::make_unique<RecordFiles>(std::move(paths));
}

}  // namespace run_table
