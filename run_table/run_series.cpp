// The records of several runs as one sequence: a campaign of runs tabled together, with no
// more of them open at once than a few.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <tuple>
#include <utility>

#include "records/record_file.h"
#include "run_table/name_order.h"
#include "run_table/record_sequence.h"
#include "runs/run_file.h"

namespace run_table {

namespace {

// Runs kept open between reads: the threads read records near each other, so a few runs
// at once; a campaign of thousands holds no more descriptors or library caches than these.
constexpr size_t kOpenRuns = 8;

struct SeriesRun {
  std::string path;
  int64_t count = 0;
  size_t first = 0;  // its first record's place in the series
};

class RunSeries final : public RecordSequence {
 public:
  explicit RunSeries(std::vector<SeriesRun> runs) : runs_(std::move(runs)) {}
  size_t size() const override { return runs_.back().first + size_t(runs_.back().count); }
  int64_t number(size_t i) const override { return int64_t(i - runs_[run_at(i)].first) + 1; }
  std::string name(size_t i) const override {
    return runs_[run_at(i)].path + " record " + std::to_string(number(i));
  }
  std::string file_name(size_t i) const override { return runs_[run_at(i)].path; }
  bool names_runs() const override { return true; }
  bool read(size_t i, RunRecord* record, std::string* error) const override {
    read_some(i, i + 1, record, error, false);
    return error->empty();
  }
  void read_some(size_t from, size_t to, RunRecord* records, std::string* errors,
                 bool shuffled) const override {
    thread_local std::vector<records::Record> read;
    while (from < to) {
      const size_t r = run_at(from);
      const SeriesRun& run = runs_[r];
      const size_t end = std::min(to, run.first + size_t(run.count)), n = end - from;
      std::string why;
      if (const std::shared_ptr<runs::RunFile> file = opened(r, &why)) {
        read.resize(n);
        bool* left_shuffled = shuffled_flags(n);
        file->read_some(int64_t(from - run.first), n, read.data(), errors,
                        shuffled ? left_shuffled : nullptr);
        for (size_t i = 0; i < n; ++i) {
          records[i].codes.swap(read[i].codes);
          records[i].shuffled = left_shuffled[i];
          records[i].info = read[i].info;
        }
      } else {
        std::fill(errors, errors + n, why);
      }
      records += n;
      errors += n;
      from = end;
    }
  }

 private:
  size_t run_at(size_t i) const {
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), i,
                                        [](size_t at, const SeriesRun& run) { return at < run.first; });
    return size_t(after - runs_.begin()) - 1;
  }
  // The run open, or opened now in place of the one least lately opened; a thread still
  // reading that one keeps it open until it is done.
  std::shared_ptr<runs::RunFile> opened(size_t r, std::string* why) const {
    const std::lock_guard held(lock_);
    for (const auto& [index, file] : open_) {
      if (index == r) return file;
    }
    auto file = std::make_shared<runs::RunFile>();
    if (!file->open(runs_[r].path, why)) return nullptr;
    if (open_.size() == kOpenRuns) open_.erase(open_.begin());
    open_.emplace_back(r, file);
    return file;
  }

  std::vector<SeriesRun> runs_;  // those with records, each after the one before
  mutable std::mutex lock_;
  mutable std::vector<std::pair<size_t, std::shared_ptr<runs::RunFile>>> open_;
};

}  // namespace

std::unique_ptr<RecordSequence> run_series(const std::vector<std::string>& paths,
                                           std::string* error, Unopened* unopened) {
  // When each began, its name and its records.
  std::vector<std::tuple<std::string, std::string, int64_t>> found;
  for (const std::string& path : paths) {
    runs::RunFile run;
    if (!run.open(path, error)) {
      if (unopened != nullptr) *unopened = {path, run.open_errno()};
      return nullptr;
    }
    found.emplace_back(run.facts().started_at, path, run.count());
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    return natural_less(std::get<1>(a), std::get<1>(b));
  });
  std::vector<SeriesRun> runs;
  size_t first = 0;
  for (auto& [started, path, count] : found) {
    if (count == 0) continue;
    runs.push_back({std::move(path), count, first});
    first += size_t(count);
  }
  if (runs.empty()) {
    *error = "the runs given hold no records";
    return nullptr;
  }
  return std::make_unique<RunSeries>(std::move(runs));
}

bool runs_in_folder(const std::string& folder, std::vector<std::string>* runs,
                    std::string* error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  std::vector<std::string> found;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end;
       it.increment(failure)) {
    const fs::path& path = it->path();
    if (records::is_record_name(path.string())) return true;
    if (runs::is_run_name(path.string()) && it->is_regular_file(failure) &&
        is_run_file(path.string()) && !runs::is_other_format(path.string())) {
      found.push_back(path.string());
    }
  }
  if (failure) {
    *error = folder + ": cannot list: " + failure.message();
    return false;
  }
  runs->insert(runs->end(), found.begin(), found.end());
  return true;
}

}  // namespace run_table
