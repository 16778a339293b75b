// The run file: records back as they went in, readers beside the writer, and nothing
// flushed lost when the writer is killed or the disk fills.
#include "runs/run_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <hdf5.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/system_calls.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;
using runs::Existing;
using runs::RunFile;

// Seconds between samples, 250 ns. The appending test expects it printed as 2.5e-07 s, so a change
// here changes that text too.
constexpr double kInterval = 250e-9;

// Record k of a run the tests take: codes and a time of its own.
records::Record record_k(std::int64_t k) {
  records::Record record;
  record.codes.resize(std::size_t(N_max));
  // Both k and i go into each code, so a shifted or swapped record shows: k = 1, i = 2 gives 31 +
  // 14 + 4 = 49. The remainder keeps codes within 0 to 4095. Codes come round again after 4096
  // records, the times do not.
  for (std::size_t i = 0; i < record.codes.size(); ++i) {
    record.codes[i] = std::uint16_t((k * 31 + std::int64_t(i) * 7 + (i * i) % 13) % 4096);
  }
  record.info.source = RecordSource::kSimulatedBench;
  // The step of 1,000,123 ns is no whole number of microseconds, so a time kept more coarsely
  // would come back changed. It compiles only where system_clock counts in nanoseconds or finer.
  record.info.read_at = std::chrono::system_clock::time_point(
      std::chrono::nanoseconds(1'798'000'000'000'000'000 + k * 1'000'123));
  return record;
}

// Every record 0 .. n-1 of the run reads back as written.
void expect_records(RunFile& run, std::int64_t n) {
  // A failed ASSERT_ leaves this helper only, and the calling test goes on. The count comes first
  // so that the loop asks for no record the run lacks.
  ASSERT_EQ(run.count(), n);
  for (std::int64_t k = 0; k < n; ++k) {
    records::Record back;
    std::string error;
    ASSERT_TRUE(run.read(k, &back, &error)) << error;
    // The expected record is made again from k alone, so this also checks runs written by another
    // process.
    const records::Record written = record_k(k);
    ASSERT_EQ(back.codes, written.codes) << "record " << k;
    ASSERT_EQ(back.info.read_at, written.info.read_at) << "record " << k;
    ASSERT_EQ(back.info.source, RecordSource::kSimulatedBench);
  }
}

class RunFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run side by side apart. Removing
    // first clears what an earlier process of the same number left.
    dir_ =
        fs::temp_directory_path() / ("camview-run-test-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "run.h5").string();
  }
  void TearDown() override {
    // A small disk a test mounted goes, whatever the test did.
    if (fs::exists(dir_ / "disk")) {
      (void)!std::system(("umount -q " + (dir_ / "disk").string() + " 2>/dev/null").c_str());
    }
    // This comes after the umount, as a directory still mounted on cannot be removed and
    // remove_all would throw.
    fs::remove_all(dir_);
  }

  // A run of n records at path_, closed.
  void write_run(std::int64_t n, double interval = kInterval) {
    RunFile run;
    std::string error;
    ASSERT_TRUE(
        run.create(path_, RecordSource::kSimulatedBench, interval, Existing::kRefuse, &error))
        << error;
    for (std::int64_t k = 0; k < n; ++k) ASSERT_TRUE(run.append(record_k(k), &error)) << error;
    // Closed by hand so that an error in closing fails the test.
    ASSERT_TRUE(run.close(&error)) << error;
  }

  // The documented layout as h5py reads it, from Debian's python3.
  void expect_h5py_reads(std::int64_t n) {
    // The script takes the path and the number of records, and its exit status is the verdict:
    // std::system gives 0 when it ended with 0.
    const std::string command = std::string("/usr/bin/python3 ") + CAMVIEW_RUN_LAYOUT_PY + " " +
                                path_ + " " + std::to_string(n);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  fs::path dir_;
  // The full-disk test points this at its own disk, so that expect_h5py_reads looks there.
  std::string path_;
};

TEST_F(RunFileTest, RecordsAndFactsReadBackAsWritten) {
  write_run(5);
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 5);
  EXPECT_EQ(run.facts().source, RecordSource::kSimulatedBench);
  // Compared exactly: the interval must come back as the same double, not rounded.
  EXPECT_EQ(run.facts().sample_interval_s, kInterval);
  EXPECT_FALSE(run.facts().program_version.empty());
  // The start time differs from run to run, so only its length is checked: 24 characters, down to
  // the millisecond.
  EXPECT_EQ(run.facts().started_at.size(), std::string("2026-12-22T14:39:37.125Z").size());
  records::Record back;
  EXPECT_TRUE(run.read(4, &back, &error));
  // record_k sets no interval, so the one in the record comes from the run's facts.
  EXPECT_EQ(back.info.sample_interval_s, kInterval);
  // With five records, 4 is the last index; 5 and -1 are the nearest ones outside on either side.
  EXPECT_FALSE(run.read(5, &back, &error));
  EXPECT_NE(error.find("has 5 records"), std::string::npos) << error;
  EXPECT_FALSE(run.read(-1, &back, &error));
  expect_h5py_reads(5);
}

TEST_F(RunFileTest, ChunksPackedByTheWriterReadTheSameInH5pyAndBothReadPaths) {
  // Codes deflate packs well and badly: the constant, the 12-bit codes of a recorder, and
  // 16-bit noise that no compression shrinks (its chunk is larger than the codes); more
  // records than a block of times, so that the last block is partial.
  constexpr std::int64_t kRecords = 1030;
  std::vector<records::Record> written;
  std::uint32_t state = 12345;
  const auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (std::int64_t k = 0; k < kRecords; ++k) {
    records::Record record = record_k(k);
    for (std::uint16_t& code : record.codes) {
      code = k % 3 == 0   ? std::uint16_t(k % 2 ? 0xffff : 0)
             : k % 3 == 1 ? std::uint16_t(next() >> 16)
                          : std::uint16_t(next() >> 20);
    }
    written.push_back(record);
  }
  {
    RunFile run;
    std::string error;
    ASSERT_TRUE(
        run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error))
        << error;
    for (const records::Record& record : written) {
      ASSERT_TRUE(run.append(record, &error)) << error;
    }
    ASSERT_TRUE(run.close(&error)) << error;
  }
  const std::string dump = (dir_ / "dump").string();
  const std::string command =
      std::string("/usr/bin/python3 ") + CAMVIEW_DUMP_RUN_PY + " " + path_ + " " + dump;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dump, std::ios::binary);
  std::vector<std::uint16_t> h5py_codes(std::size_t(kRecords * N_max));
  std::vector<std::int64_t> h5py_times(static_cast<std::size_t>(kRecords));
  in.read(reinterpret_cast<char*>(h5py_codes.data()), std::streamsize(h5py_codes.size() * 2));
  in.read(reinterpret_cast<char*>(h5py_times.data()), std::streamsize(h5py_times.size() * 8));
  ASSERT_TRUE(in && in.peek() == EOF) << "h5py read other than " << kRecords << " records";
  for (const RunFile::ReadPath path : {RunFile::ReadPath::kChunks, RunFile::ReadPath::kLibrary}) {
    RunFile run;
    std::string error;
    ASSERT_TRUE(run.open(path_, &error)) << error;
    run.set_read_path(path);
    for (std::int64_t k = 0; k < kRecords; ++k) {
      records::Record back;
      ASSERT_TRUE(run.read(k, &back, &error)) << error;
      const auto from_h5py = h5py_codes.begin() + k * N_max;
      ASSERT_EQ(back.codes, written[std::size_t(k)].codes) << "record " << k;
      ASSERT_TRUE(std::equal(back.codes.begin(), back.codes.end(), from_h5py)) << "record " << k;
      ASSERT_EQ(back.info.read_at.time_since_epoch().count(), h5py_times[std::size_t(k)]);
    }
  }
}

TEST_F(RunFileTest, TwoReadersInOneProgramEachReadEveryRecord) {
  // The library shares the datasets the two open; a refresh of one while the other held
  // them made every row read as the first.
  write_run(4);
  RunFile first, second;
  std::string error;
  ASSERT_TRUE(first.open(path_, &error)) << error;
  ASSERT_TRUE(second.open(path_, &error)) << error;
  expect_records(first, 4);
  expect_records(second, 4);
  // Closing one reader must leave the datasets usable for the other, which reads them all again.
  ASSERT_TRUE(first.close(&error)) << error;
  expect_records(second, 4);
}

TEST_F(RunFileTest, ACountTakenWhileTheRunIsOpenTwiceSaysItMayBeBehind) {
  // The library cannot look at the file anew while the run is open twice in the program:
  // a follower told so counts again later, or a writer's last records go unseen.
  write_run(4);
  RunFile first, second;
  std::string error;
  ASSERT_TRUE(first.open(path_, &error)) << error;
  bool current = false;
  EXPECT_EQ(first.count(&current), 4);
  EXPECT_TRUE(current);
  ASSERT_TRUE(second.open(path_, &error)) << error;
  EXPECT_EQ(first.count(&current), 4);
  EXPECT_FALSE(current);
  ASSERT_TRUE(second.close(&error)) << error;
  EXPECT_EQ(first.count(&current), 4);
  EXPECT_TRUE(current);
}

TEST_F(RunFileTest, ReadTimesGivesABlockOfRecordsTimesUpToTheCount) {
  write_run(5);
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  const auto ns = [](std::int64_t k) {
    return std::chrono::nanoseconds(record_k(k).info.read_at.time_since_epoch()).count();
  };
  std::vector<std::int64_t> times{-1};  // added to, not replaced
  ASSERT_TRUE(run.read_times(1, 3, &times, &error)) << error;
  EXPECT_EQ(times, (std::vector<std::int64_t>{-1, ns(1), ns(2), ns(3)}));
  ASSERT_TRUE(run.read_times(3, 100, &times, &error)) << error;  // cut at the count
  EXPECT_EQ(times.size(), 6u);
  EXPECT_EQ(times.back(), ns(4));
  ASSERT_TRUE(run.read_times(5, 10, &times, &error)) << error;  // none left
  EXPECT_EQ(times.size(), 6u);
  EXPECT_FALSE(run.read_times(6, 1, &times, &error));
  EXPECT_NE(error.find("has 5 records: there is no record 7"), std::string::npos) << error;
  EXPECT_EQ(times.size(), 6u);
}

// A run keeps what was said of it as it began, and hands each record its note and where it
// came from; a run that was told nothing, as every run before, has none of it.
TEST_F(RunFileTest, ARunKeepsItsNotesAndEachRecordNamesItsRun) {
  {
    RunFile run;
    std::string error;
    ASSERT_TRUE(run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse,
                           &error, {"bench A", "drift", 4294967295u}))
        << error;
    for (std::int64_t k = 0; k < 3; ++k) ASSERT_TRUE(run.append(record_k(k), &error)) << error;
    ASSERT_TRUE(run.close(&error)) << error;
  }
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  EXPECT_EQ(run.facts().notes.note, "bench A");
  EXPECT_EQ(run.facts().notes.sim_signal, "drift");
  EXPECT_EQ(run.facts().notes.sim_seed, 4294967295u);
  records::Record back;
  ASSERT_TRUE(run.read(2, &back, &error)) << error;
  EXPECT_EQ(back.info.run_file, "run.h5");
  EXPECT_EQ(back.info.run_record, 3);
  EXPECT_EQ(back.info.note, "bench A");
  run.close(&error);

  fs::remove(path_);
  write_run(1);
  ASSERT_TRUE(run.open(path_, &error)) << error;
  EXPECT_EQ(run.facts().notes.note, "");
  EXPECT_EQ(run.facts().notes.sim_signal, "");
  EXPECT_FALSE(run.facts().notes.sim_seed);
}

// A session another program begins while a reader has the run open: its records carry its
// own note, as they do for a reader that opens the run after it (the reader once kept the
// notes it found at its open).
TEST_F(RunFileTest, AReaderGivesASessionBegunAfterItsOpenItsOwnNote) {
  std::string error;
  {
    RunFile run;
    ASSERT_TRUE(run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse,
                           &error, {"bench A", "", {}}))
        << error;
    for (std::int64_t k = 0; k < 3; ++k) ASSERT_TRUE(run.append(record_k(k), &error)) << error;
    ASSERT_TRUE(run.close(&error)) << error;
  }
  // The other program is forked before this one opens the run, and appends when told.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    char byte = 0;
    RunFile run;
    std::string why;
    const bool ok =
        read(go[0], &byte, 1) == 1 &&
        run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &why,
                   {"bench B", "", {}}) &&
        run.append(record_k(3), &why) && run.append(record_k(4), &why) && run.close(&why);
    _exit(ok ? 0 : 1);
  }
  close(go[0]);
  RunFile reader;
  ASSERT_TRUE(reader.open(path_, &error)) << error;
  records::Record back;
  ASSERT_TRUE(reader.read(2, &back, &error)) << error;
  EXPECT_EQ(back.info.note, "bench A");
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ASSERT_EQ(reader.count(), 5);
  for (std::int64_t k : {4, 3, 0, 2}) {
    ASSERT_TRUE(reader.read(k, &back, &error)) << error;
    EXPECT_EQ(back.info.note, k < 3 ? "bench A" : "bench B") << "record " << k + 1;
  }
  const std::vector<runs::Session> notes = reader.notes_between(0, 5);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].first_record, 3);
  EXPECT_EQ(notes[1].note, "bench B");
}

TEST_F(RunFileTest, ARunWithoutIntervalSaysNone) {
  // An interval of 0 stands for one that is not known.
  write_run(1, 0);
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  EXPECT_EQ(run.facts().sample_interval_s, 0);
}

TEST_F(RunFileTest, AReaderSeesEachRecordAsTheWriterAddsIt) {
  RunFile writer, reader;
  std::string error;
  ASSERT_TRUE(
      writer.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error));
  // The reader opens before there is a record and stays open, so each later count must come from a
  // new look at the file.
  ASSERT_TRUE(reader.open(path_, &error)) << error;
  EXPECT_EQ(reader.count(), 0);
  for (std::int64_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(writer.append(record_k(k), &error)) << error;
    expect_records(reader, k + 1);
    // The run being written can be read through the writer itself as well.
    expect_records(writer, k + 1);
  }
  // A second writer is kept out while the first writes.
  RunFile second;
  // The flag and the facts all match, so the open writer is the one reason left to refuse.
  EXPECT_FALSE(
      second.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error));
  EXPECT_NE(error.find("another program is writing"), std::string::npos) << error;
  // Writer and reader are both still open here, so h5py too reads a run in progress.
  expect_h5py_reads(3);
}

TEST_F(RunFileTest, AppendingNeedsTheFlagAndMatchingFacts) {
  write_run(2);
  // Noted to show below that the refused calls neither grew nor cut the file.
  const auto bytes = fs::file_size(path_);
  RunFile run;
  std::string error;
  EXPECT_FALSE(
      run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error));
  EXPECT_NE(error.find("exists already"), std::string::npos) << error;
  // From here each refused call differs from the file in one fact only, so its message can be tied
  // to that fact.
  EXPECT_FALSE(run.create(path_, RecordSource::kRealCard, kInterval, Existing::kAppend, &error));
  EXPECT_NE(error.find("from the simulated bench, these from the real card"), std::string::npos)
      << error;
  EXPECT_FALSE(run.create(path_, RecordSource::kSimulatedBench, 1e-6, Existing::kAppend, &error));
  EXPECT_NE(error.find("sample interval is 2.5e-07 s, this run's 1e-06 s"), std::string::npos)
      << error;
  // An unknown interval does not match just any run: 0 against 2.5e-07 is refused as well.
  EXPECT_FALSE(run.create(path_, RecordSource::kSimulatedBench, 0, Existing::kAppend, &error));
  EXPECT_NE(error.find("this run's not known"), std::string::npos) << error;
  EXPECT_EQ(fs::file_size(path_), bytes);

  // The same object has just been refused four times; a refusal must leave it fit for use.
  ASSERT_TRUE(
      run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error))
      << error;
  // The file holds records 0 and 1, so the next one is 2.
  ASSERT_TRUE(run.append(record_k(2), &error)) << error;
  ASSERT_TRUE(run.close(&error)) << error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 3);

  // Appending to a missing file begins the run.
  fs::remove(path_);
  ASSERT_TRUE(run.create(path_, RecordSource::kSimulatedBench, 0, Existing::kAppend, &error))
      << error;
  EXPECT_EQ(run.count(), 0);
}

TEST_F(RunFileTest, AFileThatIsNoRunIsRefusedSayingWhy) {
  const std::string text = (dir_ / "text.h5").string(), empty = (dir_ / "empty.h5").string(),
                    plain = (dir_ / "plain.h5").string(), bare = (dir_ / "bare.h5").string();
  std::ofstream(text) << "# camview record, format 1\n";
  // Braces make a temporary that creates the file and closes it at once; with parentheses this
  // would declare a variable named empty.
  std::ofstream{empty};
  {
    // HDF5 files, one with no attributes, one with the format but no datasets.
    const hid_t file = H5Fcreate(plain.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    H5Fclose(file);
    write_run(0);
    const hid_t run = H5Fopen(path_.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    // A real run loses one dataset and keeps its "format" attribute, so opening gets past the
    // format check. The message names both datasets though only one is gone.
    H5Ldelete(run, "codes", H5P_DEFAULT);
    H5Fclose(run);
    fs::rename(path_, bare);
  }
  const struct {
    std::string path;
    const char* says;
  } cases[] = {
      {text, "is not a camview run: not an HDF5 file"},
      {empty, "is not a camview run: not an HDF5 file"},
      {(dir_ / "missing.h5").string(), "cannot read"},
      {dir_.string(), "is not a camview run: not an HDF5 file"},
      {plain, "is not a camview run: it has no \"format\" attribute of \"camview run\""},
      {bare, "is not a camview run: it has no \"codes\" and \"read_at\" datasets"},
  };
  for (const auto& c : cases) {
    RunFile run;
    std::string error;
    EXPECT_FALSE(run.open(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    // The missing file is left out, since kAppend would begin a run there instead of refusing.
    if (fs::exists(c.path)) {
      EXPECT_FALSE(run.create(c.path, RecordSource::kSimulatedBench, 0, Existing::kAppend, &error));
    }
  }
}

// A writer that died between a record's codes and its time leaves the codes one row ahead
// of the times: that row is no record. A reader counts the records before it, and a writer
// that appends puts its record there.
TEST_F(RunFileTest, CodesOneRowAheadOfTheTimesAreNoRecord) {
  write_run(3);
  {
    const hid_t file = H5Fopen(path_.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const hid_t codes = H5Dopen2(file, "codes", H5P_DEFAULT);
    const hsize_t rows[2] = {4, hsize_t(N_max)}, start[2] = {3, 0}, size[2] = {1, hsize_t(N_max)};
    const std::vector<std::uint16_t> orphan(std::size_t(N_max), 4095);
    ASSERT_GE(H5Dset_extent(codes, rows), 0);
    const hid_t space = H5Dget_space(codes);
    const hid_t row = H5Screate_simple(2, size, nullptr);
    H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, size, nullptr);
    ASSERT_GE(H5Dwrite(codes, H5T_NATIVE_UINT16, row, space, H5P_DEFAULT, orphan.data()), 0);
    H5Sclose(row);
    H5Sclose(space);
    H5Dclose(codes);
    ASSERT_GE(H5Fclose(file), 0);
  }
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 3);
  records::Record back;
  EXPECT_FALSE(run.read(3, &back, &error));
  run.close(&error);

  ASSERT_TRUE(
      run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error))
      << error;
  EXPECT_EQ(run.count(), 3);
  ASSERT_TRUE(run.append(record_k(3), &error)) << error;
  ASSERT_TRUE(run.close(&error)) << error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 4);
  run.close(&error);
  expect_h5py_reads(4);
}

// A writer killed in a record's flush after the record's chunk reached the file, and before
// the superblock that names the file's new end did, leaves a file longer than the end of
// allocation the superblock names. The writer that takes the run up must allocate after
// everything the file holds: from the stale end it would write its first record over that
// chunk, refusing the rewrite of an orphan row (the codes' chunk without its time) and
// overwriting a whole record's codes (when the time had reached the file too).
TEST_F(RunFileTest, AWriterKilledBeforeItsSuperblockLeavesARunThatTakesMore) {
  for (const bool time_written : {false, true}) {
    SCOPED_TRACE(time_written ? "killed with the record's time written"
                              : "killed between the record's codes and its time");
    fs::remove(path_);
    write_run(50);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The writer's own steps for record 50, each dataset flushed on its own, then the kill.
      const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
      H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST);
      const hid_t file = H5Fopen(path_.c_str(), H5F_ACC_RDWR | H5F_ACC_SWMR_WRITE, access);
      const hid_t codes = H5Dopen2(file, "codes", H5P_DEFAULT);
      const hid_t times = H5Dopen2(file, "read_at", H5P_DEFAULT);
      const hsize_t rows[2] = {51, hsize_t(N_max)}, start[2] = {50, 0},
                    size[2] = {1, hsize_t(N_max)}, count = 51, one = 1;
      const records::Record record = record_k(50);
      const std::int64_t nanoseconds =
          std::chrono::nanoseconds(record.info.read_at.time_since_epoch()).count();
      if (file < 0 || codes < 0 || times < 0 || H5Dset_extent(codes, rows) < 0) _exit(1);
      hid_t space = H5Dget_space(codes);
      hid_t cells = H5Screate_simple(2, size, nullptr);
      H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, size, nullptr);
      if (H5Dwrite(codes, H5T_NATIVE_UINT16, cells, space, H5P_DEFAULT, record.codes.data()) < 0 ||
          H5Dflush(codes) < 0) {
        _exit(1);
      }
      if (time_written) {
        if (H5Dset_extent(times, &count) < 0) _exit(1);
        space = H5Dget_space(times);
        cells = H5Screate_simple(1, &one, nullptr);
        H5Sselect_hyperslab(space, H5S_SELECT_SET, &start[0], nullptr, &one, nullptr);
        if (H5Dwrite(times, H5T_NATIVE_INT64, cells, space, H5P_DEFAULT, &nanoseconds) < 0 ||
            H5Dflush(times) < 0) {
          _exit(1);
        }
      }
      kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its kill";

    RunFile run;
    std::string error;
    const std::int64_t kept = time_written ? 51 : 50;
    ASSERT_TRUE(run.open(path_, &error)) << error;
    expect_records(run, kept);
    run.close(&error);
    ASSERT_TRUE(
        run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error))
        << error;
    for (std::int64_t k = kept; k < 60; ++k) {
      ASSERT_TRUE(run.append(record_k(k), &error)) << error;
    }
    ASSERT_TRUE(run.close(&error)) << error;
    ASSERT_TRUE(run.open(path_, &error)) << error;
    expect_records(run, 60);
    run.close(&error);
    expect_h5py_reads(60);
  }
}

// A child that adds records to a run until it is stopped or fails, writing the count it
// has added to `report` after each; on failure it writes the message and ends with 1. It
// ends through exit, as a program does, so that the library's exit handlers run: they close
// whatever the run left open.
[[noreturn]] void write_until_stopped(const std::string& path, int report, std::int64_t limit) {
  std::string error;
  {
    RunFile run;
    if (!run.create(path, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error)) {
      (void)!write(report, error.data(), error.size());
      std::exit(2);
    }
    for (std::int64_t k = 0; k < limit; ++k) {
      if (!run.append(record_k(k), &error)) {
        const std::string line = "failed " + std::to_string(k) + ": " + error + "\n";
        (void)!write(report, line.data(), line.size());
        std::exit(1);
      }
      const std::string line = "added " + std::to_string(k + 1) + "\n";
      (void)!write(report, line.data(), line.size());
    }
    run.close(&error);
  }
  std::exit(0);
}

// The child's report, one line at a time.
class Report {
 public:
  explicit Report(int fd) : stream_(fdopen(fd, "r")) {}
  ~Report() { std::fclose(stream_); }
  bool line(std::string* text) {
    char buffer[1024];
    // False at the end of the pipe, which comes once every copy of the write end is closed. The
    // text keeps its line break.
    if (!std::fgets(buffer, sizeof buffer, stream_)) return false;
    *text = buffer;
    return true;
  }

 private:
  std::FILE* stream_;
};

TEST_F(RunFileTest, AKilledWriterLosesNoRecordItFlushed) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    write_until_stopped(path_, pipe_fds[1], 1'000'000);
  }
  // The parent's copy of the write end has to go, or the pipe would never end and reading it would
  // wait for ever.
  close(pipe_fds[1]);
  std::int64_t added = 0;
  {
    Report report(pipe_fds[0]);
    // The number begins at character 6: "added 40\n" gives 40, as stoll stops at the line break.
    std::string line;
    while (added < 40 && report.line(&line)) added = std::stoll(line.substr(6));
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is gone no more lines can come, so the loop below drains the pipe to its true
    // end.
    waitpid(child, &status, 0);
    // Shows that the child died of the signal and did not finish or fail by itself first.
    ASSERT_TRUE(WIFSIGNALED(status));
    // What the child reported before the kill took, and it may have added one more after.
    while (report.line(&line)) added = std::stoll(line.substr(6));
  }
  ASSERT_GE(added, 40);

  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  const std::int64_t kept = run.count();
  // The kill can fall between an append and its report: with record 57 in the file and "added 56"
  // the last line, kept is 57 and added 56.
  EXPECT_GE(kept, added);
  EXPECT_LE(kept, added + 1);
  expect_records(run, kept);
  run.close(&error);
  expect_h5py_reads(kept);

  // Appending takes the run up where the killed writer left it, and closes it cleanly.
  ASSERT_TRUE(
      run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error))
      << error;
  // Records 0 to kept - 1 are there, so this is the next in line.
  ASSERT_TRUE(run.append(record_k(kept), &error)) << error;
  ASSERT_TRUE(run.close(&error)) << error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, kept + 1);
}

// A run a child takes until its writes fail, after `prepare` set up the failure.
struct Stopped {
  std::int64_t added = 0;
  std::string failure;
  // As waitpid gives it, to be read with WIFEXITED and WEXITSTATUS.
  int status = 0;
};
Stopped write_until_failure(const std::string& path, void (*prepare)()) {
  Stopped stopped;
  int pipe_fds[2];
  // Leaves status at 0, which expect_stopped_with fails, as it wants an exit with 1.
  if (pipe(pipe_fds) != 0) return stopped;
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    // Runs in the child, so limits and ignored signals never reach the test program. As a plain
    // function pointer it takes only lambdas that capture nothing.
    prepare();
    write_until_stopped(path, pipe_fds[1], 100'000);
  }
  close(pipe_fds[1]);
  {
    Report report(pipe_fds[0]);
    std::string line;
    while (report.line(&line)) {
      if (line.starts_with("added "))
        stopped.added = std::stoll(line.substr(6));
      else
        stopped.failure += line;
    }
  }
  // Waited for after the reading: a child blocked on a full pipe would never end if the parent
  // waited first.
  waitpid(child, &stopped.status, 0);
  return stopped;
}

void expect_stopped_with(const Stopped& stopped, const std::string& path, const char* reason) {
  ASSERT_TRUE(WIFEXITED(stopped.status));
  EXPECT_EQ(WEXITSTATUS(stopped.status), 1) << stopped.failure;
  // Some records must have gone in, so that the failure struck a run under way.
  EXPECT_GT(stopped.added, 5);
  // The count in the message must equal the last one reported: the append that failed adds
  // nothing.
  EXPECT_NE(
      stopped.failure.find("the run stopped: cannot write " + path + ": " + reason + "; its " +
                           std::to_string(stopped.added) + " records before are kept"),
      std::string::npos)
      << stopped.failure;
}

TEST_F(RunFileTest, AFileSizeLimitStopsTheRunWithEveryRecordBeforeIt) {
  const Stopped stopped = write_until_failure(path_, [] {
    // A quota's limit: the write past it fails with EFBIG rather than ending the program.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    // The limit counts for regular files, not for pipes, so the child can still report its
    // failure.
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  expect_stopped_with(stopped, path_, "File too large");
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, stopped.added);
  run.close(&error);
  expect_h5py_reads(stopped.added);
}

// Syncs that fail with EIO after the run's first, as on a failing disk.
struct FailingSyncs : files::SystemCalls {
  int fsync(int fd) override {
    if (++syncs > 1) {
      errno = EIO;
      return -1;
    }
    return SystemCalls::fsync(fd);
  }
  std::atomic<int> syncs{0};
};

// The sync a second after a record fails: the run stops at the next record, before writing
// it, and says how many records the file holds.
TEST_F(RunFileTest, AFailedSyncStopsTheRunSayingWhatTheFileHolds) {
  const Stopped stopped = write_until_failure(path_, [] {
    static FailingSyncs calls;
    files::use_system_calls(&calls);
  });
  expect_stopped_with(stopped, path_, "Input/output error");
  RunFile run;
  std::string error;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, stopped.added);
}

// A sync that fails at the end: the close says so.
TEST_F(RunFileTest, AFailedLastSyncFailsTheClose) {
  RunFile run;
  std::string error;
  ASSERT_TRUE(
      run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error))
      << error;
  ASSERT_TRUE(run.append(record_k(0), &error)) << error;
  FailingSyncs calls;
  calls.syncs = 1;
  files::use_system_calls(&calls);
  EXPECT_FALSE(run.close(&error));
  files::use_system_calls(nullptr);
  EXPECT_EQ(error, "cannot write " + path_ + ": Input/output error");
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 1);
}

// The run's name taken just before this program gives it to its file, as by another program
// starting the same run a moment before.
struct MadeByAnother : files::SystemCalls {
  explicit MadeByAnother(std::string path) : path(std::move(path)) {}
  int open(const char* name, int flags, mode_t mode) override {
    if ((flags & O_EXCL) != 0) std::ofstream(path).put('x');
    return SystemCalls::open(name, flags, mode);
  }
  int link_open_file(int fd, const char* to) override {
    std::ofstream(path).put('x');
    return SystemCalls::link_open_file(fd, to);
  }
  std::string path;
};

// Two programs starting one run: the one that loses says another is writing it, whatever
// the other has done so far (made the name, locked an empty file, written records).
TEST_F(RunFileTest, TheSecondWriterOfARunIsToldAnotherIsWritingIt) {
  const std::string busy = "cannot write " + path_ + ": another program is writing this run";
  std::string error;
  {
    MadeByAnother calls(path_);
    files::use_system_calls(&calls);
    RunFile run;
    EXPECT_FALSE(
        run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error));
    files::use_system_calls(nullptr);
    EXPECT_EQ(error, busy);
  }
  // Made and locked, not yet written.
  const int other = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &whole), 0);
  RunFile second;
  EXPECT_FALSE(
      second.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error));
  EXPECT_EQ(error, busy);
  ::close(other);
  fs::remove(path_);
  // Writing records.
  RunFile first;
  ASSERT_TRUE(
      first.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error))
      << error;
  ASSERT_TRUE(first.append(record_k(0), &error)) << error;
  EXPECT_FALSE(
      second.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kAppend, &error));
  EXPECT_EQ(error, busy);
  ASSERT_TRUE(first.close(&error)) << error;
}

TEST_F(RunFileTest, AFullDiskStopsTheRunWithEveryRecordBeforeIt) {
  const fs::path disk = dir_ / "disk";
  // TearDown looks for this name to unmount the disk if the test leaves early.
  fs::create_directory(disk);
  if (getuid() != 0 ||
      std::system(("mount -t tmpfs -o size=320k tmpfs " + disk.string()).c_str())) {
    GTEST_SKIP() << "a small disk needs root and tmpfs";
  }
  const std::string path = (disk / "run.h5").string();
  // Nothing to prepare: the disk of 320k is itself the limit.
  const Stopped stopped = write_until_failure(path, [] {});
  expect_stopped_with(stopped, path, "No space left on device");
  {
    // Goes out of scope before the umount, which fails while a file on the disk is open.
    RunFile run;
    std::string error;
    ASSERT_TRUE(run.open(path, &error)) << error;
    expect_records(run, stopped.added);
  }
  path_ = path;
  expect_h5py_reads(stopped.added);
  EXPECT_EQ(std::system(("umount " + disk.string()).c_str()), 0);
}

// Syncs of regular files that fail once the test says so, and tell the test when one has.
struct FailingFileSyncs : files::SystemCalls {
  int fsync(int fd) override {
    struct stat status {};
    if (!failing || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      return SystemCalls::fsync(fd);
    }
    {
      const std::lock_guard lock(mutex);
      ++failed;
    }
    tried.notify_all();
    errno = EIO;
    return -1;
  }
  // True once a sync has failed, within `bound`.
  bool failed_within(std::chrono::seconds bound) {
    std::unique_lock lock(mutex);
    return tried.wait_for(lock, bound, [this] { return failed > 0; });
  }
  std::atomic<bool> failing{false};
  std::mutex mutex;
  std::condition_variable tried;
  int failed = 0;
};

// A record added is synced to the disk within a second, while the writer waits for its next
// readout: the sync is not left to the next record or the close. One that failed stops the
// run at the next record, which is not written.
TEST_F(RunFileTest, ARecordIsSyncedWithoutAnotherWriteAndAFailedSyncStopsTheRun) {
  FailingFileSyncs syncs;
  files::use_system_calls(&syncs);
  struct Deselect {
    ~Deselect() { files::use_system_calls(nullptr); }
  } deselect;
  std::string error;
  {
    RunFile run;
    ASSERT_TRUE(
        run.create(path_, RecordSource::kSimulatedBench, kInterval, Existing::kRefuse, &error))
        << error;
    syncs.failing = true;
    ASSERT_TRUE(run.append(record_k(0), &error)) << error;
    EXPECT_TRUE(syncs.failed_within(std::chrono::seconds(30))) << "the record was never synced";
    // The sync's thread keeps the failure once the call has returned, a moment after it failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(run.append(record_k(1), &error));
    EXPECT_EQ(error, "the run stopped: cannot write " + path_ +
                         ": Input/output error; its 1 records before are kept");
    EXPECT_FALSE(run.writing());
  }

  RunFile run;
  ASSERT_TRUE(run.open(path_, &error)) << error;
  expect_records(run, 1);
}

}  // namespace
