// The two ways a run's records are read, side by side at their edges: each record's chunk
// copied as stored and unpacked by the reader, and the library's own read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runs/run_file.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;
using runs::Existing;
using runs::RunFile;

records::Record record_k(std::int64_t k) {
  records::Record record;
  record.codes.resize(std::size_t(N_max));
  for (std::size_t i = 0; i < record.codes.size(); ++i) {
    record.codes[i] = std::uint16_t((k * 31 + std::int64_t(i) * 7 + (i * i) % 13) % 4096);
  }
  record.info.source = RecordSource::kSimulatedBench;
  record.info.read_at = std::chrono::system_clock::time_point(
      std::chrono::nanoseconds(1'798'000'000'000'000'000 + k * 1'000'123));
  return record;
}

void expect_record(RunFile& run, std::int64_t k, const char* path_name) {
  records::Record back;
  std::string error;
  ASSERT_TRUE(run.read(k, &back, &error)) << path_name << ": " << error;
  const records::Record written = record_k(k);
  EXPECT_EQ(back.codes, written.codes) << path_name << ", record " << k;
  EXPECT_EQ(back.info.read_at, written.info.read_at) << path_name << ", record " << k;
}

class RunReadingTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = fs::temp_directory_path() /
            ("camview-run-reading-" + std::to_string(getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".h5");
    fs::remove(path_);
  }
  void TearDown() override { fs::remove(path_); }

  bool begin(RunFile* writer, std::int64_t n) {
    std::string error;
    if (!writer->create(path_, RecordSource::kSimulatedBench, 0, Existing::kRefuse, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return add(writer, 0, n);
  }
  bool add(RunFile* writer, std::int64_t from, std::int64_t to) {
    std::string error;
    for (std::int64_t k = from; k < to; ++k) {
      if (!writer->append(record_k(k), &error)) {
        ADD_FAILURE() << error;
        return false;
      }
    }
    return true;
  }

  std::string path_;
};

// More records than one block of times (1,024), so that the second block is read too.
constexpr std::int64_t kRecords = 1100;

TEST_F(RunReadingTest, ChunksAndLibraryAgreeAtTheEdges) {
  {
    RunFile writer;
    ASSERT_TRUE(begin(&writer, kRecords));
    std::string error;
    ASSERT_TRUE(writer.close(&error)) << error;
  }
  RunFile chunks, library;
  std::string error;
  ASSERT_TRUE(chunks.open(path_, &error)) << error;
  ASSERT_TRUE(library.open(path_, &error)) << error;
  library.set_read_path(RunFile::ReadPath::kLibrary);
  // Out of order, so that a block is found again after another was read.
  for (const std::int64_t k :
       {kRecords - 1, std::int64_t{0}, std::int64_t{1023}, std::int64_t{1024}, std::int64_t{1},
        std::int64_t{1025}, kRecords - 2}) {
    expect_record(chunks, k, "chunks");
    expect_record(library, k, "library");
  }
  records::Record back;
  EXPECT_FALSE(chunks.read(kRecords, &back, &error));
  EXPECT_NE(error.find("has 1100 records: there is no record 1101"), std::string::npos) << error;
}

// Codes left shuffled as stored, for a caller that takes them apart itself: the chunks' bytes
// say every low byte, then every high byte; the library's read gives codes in order, and says
// so.
TEST_F(RunReadingTest, CodesLeftShuffledAreTheStoredBytes) {
  {
    RunFile writer;
    ASSERT_TRUE(begin(&writer, 20));
    std::string error;
    ASSERT_TRUE(writer.close(&error)) << error;
  }
  for (const RunFile::ReadPath path : {RunFile::ReadPath::kChunks, RunFile::ReadPath::kLibrary}) {
    RunFile run;
    std::string error;
    ASSERT_TRUE(run.open(path_, &error)) << error;
    run.set_read_path(path);
    std::vector<records::Record> back(20);
    std::vector<std::string> errors(20);
    bool shuffled[20];
    run.read_some(0, 20, back.data(), errors.data(), shuffled);
    const bool chunks = path == RunFile::ReadPath::kChunks;
    for (std::int64_t k = 0; k < 20; ++k) {
      ASSERT_EQ(errors[std::size_t(k)], "");
      ASSERT_EQ(shuffled[k], chunks) << k;
      const std::vector<std::uint16_t> codes = record_k(k).codes;
      const auto* bytes = reinterpret_cast<const unsigned char*>(back[std::size_t(k)].codes.data());
      if (chunks) {
        for (std::size_t i = 0; i < codes.size(); ++i) {
          ASSERT_EQ(bytes[i] | bytes[std::size_t(N_max) + i] << 8, codes[i]) << k << ", " << i;
        }
      } else {
        ASSERT_EQ(back[std::size_t(k)].codes, codes) << k;
      }
      EXPECT_EQ(back[std::size_t(k)].info.read_at, record_k(k).info.read_at) << k;
    }
  }
}

TEST_F(RunReadingTest, ThreadsReadEveryRecordAtOnce) {
  {
    RunFile writer;
    ASSERT_TRUE(begin(&writer, kRecords));
    std::string error;
    ASSERT_TRUE(writer.close(&error)) << error;
  }
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::int64_t k = kRecords - 1 - t; k >= 0; k -= 4) {
        records::Record back;
        std::string why;
        if (!run.read(k, &back, &why) || back.codes != record_k(k).codes ||
            back.info.read_at != record_k(k).info.read_at) {
          ++wrong[std::size_t(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(RunReadingTest, AReaderFindsRecordsAddedBeyondItsIndex) {
  // The reader's times end where the run ended when it last looked, inside their second
  // block; the records added later are found by looking again.
  RunFile writer, chunks, library;
  ASSERT_TRUE(begin(&writer, 1030));
  std::string error;
  ASSERT_TRUE(chunks.open(path_, &error)) << error;
  ASSERT_TRUE(library.open(path_, &error)) << error;
  library.set_read_path(RunFile::ReadPath::kLibrary);
  expect_record(chunks, 1029, "chunks");
  ASSERT_TRUE(add(&writer, 1030, 1035));
  ASSERT_EQ(chunks.count(), 1035);
  ASSERT_EQ(library.count(), 1035);
  for (const std::int64_t k : {1034, 1030, 1029}) {
    expect_record(chunks, k, "chunks");
    expect_record(library, k, "library");
  }
}

}  // namespace
