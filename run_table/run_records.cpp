/*
 * Presents a stretch of one run file as a record sequence. Callers count records from 1 and the
 * run file's reader from 0, and the conversions between the two are made here. Opening by path
 * ends in the overload for an open run, which checks the range before it makes the sequence.
 */
#include "run_table/record_sequence.h"
#include "runs/run_file.h"

namespace run_table {

namespace {

// The run's records, each read by the run file's own reader, which threads may call at once:
// it knows the layout, and reads each record's chunk apart from the library's lock.
class RunRecords final : public RecordSequence {
 public:
  // first counts from 0 and end is one past the last: records 5 to 10 are held as 4 and 10, which
  // gives a size of 6 and number(0) of 5.
  RunRecords(std::shared_ptr<runs::RunFile> run, int64_t first, int64_t end)
      : run_(std::move(run)), first_(first), end_(end) {}
  size_t size() const override { return static_cast<size_t>(end_ - first_); }
  int64_t number(size_t i) const override { return first_ + static_cast<int64_t>(i) + 1; }
  std::string name(size_t i) const override {
    return run_->path() + " record " + std::to_string(number(i));
  }
  bool read(size_t i, RunRecord* record, std::string* error) const override {
    records::Record read;
    if (!run_->read(first_ + static_cast<int64_t>(i), &read, error)) return false;
    record->codes = std::move(read.codes);
    record->shuffled = false;
    record->info = read.info;
    return true;
  }
  std::vector<NoteFrom> notes() const override {
    std::vector<NoteFrom> notes;
    for (const runs::Session& change : run_->notes_between(first_, end_)) {
      notes.push_back({change.first_record + 1, change.note});
    }
    return notes;
  }
  void read_some(size_t from, size_t to, RunRecord* records, std::string* errors,
                 bool shuffled) const override {
    // Kept for each thread between calls: the swap below hands the caller the new codes and leaves
    // its old buffers here for the next read to reuse.
    thread_local std::vector<records::Record> read;
    read.resize(to - from);
    bool* left_shuffled = shuffled_flags(to - from);
    // Without shuffled the reader gets no flags to set, and left_shuffled stays all false as
    // shuffled_flags made it, so the loop below marks every record as not shuffled.
    run_->read_some(first_ + static_cast<int64_t>(from), to - from, read.data(), errors,
                    shuffled ? left_shuffled : nullptr);
    for (size_t i = 0; i < to - from; ++i) {
      records[i].codes.swap(read[i].codes);
      records[i].shuffled = left_shuffled[i];
      records[i].info = read[i].info;
    }
  }

 private:
  std::shared_ptr<runs::RunFile> run_;
  int64_t first_, end_;
};

}  // namespace

bool is_run_file(const std::string& path) {
  return runs::looks_like_hdf5(path);
}

std::unique_ptr<RecordSequence> run_records(const std::string& path, const RecordRange& range,
                                            std::string* error, Unopened* unopened) {
  auto run = std::make_shared<runs::RunFile>();
  if (!run->open(path, error)) {
    if (unopened != nullptr) *unopened = {path, run->open_errno()};
    return nullptr;
  }
  return run_records(std::move(run), range, error);
}

std::unique_ptr<RecordSequence> run_records(std::shared_ptr<runs::RunFile> run,
                                            const RecordRange& range, std::string* error) {
  const int64_t count = run->count();
  // An open end takes the run's own limit. A run of no records then gives 1 to 0, which the check
  // below refuses as first > last.
  const int64_t first = range.first.value_or(1), last = range.last.value_or(count);
  if (first < 1 || last > count || first > last) {
    *error = run->path() + " has " + std::to_string(count) + " records: there are no records " +
             std::to_string(first) + " to " + std::to_string(last);
    return nullptr;
  }
  return std::make_unique<RunRecords>(std::move(run), first - 1, last);
}

}  // namespace run_table
