// The tables' threads: a library that may not be called from several threads at once gets
// every call from one.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "files/output_file.h"
#include "run_table/run_table.h"

namespace {

// Records of zero codes that note the threads they are read on.
class NotedReads : public run_table::RecordSequence {
 public:
  size_t size() const override { return 200; }
  int64_t number(size_t i) const override { return static_cast<int64_t>(i) + 1; }
  std::string name(size_t i) const override { return "record " + std::to_string(i + 1); }
  bool read(size_t, run_table::RunRecord* record, std::string*) const override {
    {
      const std::lock_guard held(lock_);
      threads_.insert(std::this_thread::get_id());
    }
    record->codes.assign(N_max, 0);
    record->info.source = RecordSource::kSimulatedBench;
    return true;
  }
  std::set<std::thread::id> threads() const {
    const std::lock_guard held(lock_);
    return threads_;
  }

 private:
  mutable std::mutex lock_;
  mutable std::set<std::thread::id> threads_;
};

std::set<std::thread::id> reading_threads(bool thread_safe) {
  const std::string path = ::testing::TempDir() + "table_threads.csv";
  files::OutputFile out;
  EXPECT_TRUE(out.open(path)) << out.error();
  run_table::TableOutputs outputs;
  outputs.bars_csv = &out;
  run_table::TableSettings settings;
  settings.jobs = 4;
  settings.hdf5_thread_safe = thread_safe;
  NotedReads records;
  const auto end = run_table::table_run(records, outputs, settings, [](const std::string&) {});
  EXPECT_EQ(end.error, "");
  return records.threads();
}

TEST(TableThreads, OneThreadCallsALibraryThatIsNotThreadSafe) {
  EXPECT_EQ(reading_threads(false), std::set{std::this_thread::get_id()});
  // The check would pass unseen if the table never used other threads.
  EXPECT_GT(reading_threads(true).size(), 1u);
}

}  // namespace
