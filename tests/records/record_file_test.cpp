// Record files written and read back, refused when they are not records, and saved beside
// the picture without ever replacing a file.

#include "records/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "app/save.h"
#include "app/shown_record.h"
#include "app/test_signal.h"
#include "files/system_calls.h"
#include "reading/headless_screen.h"
#include "records/record_header.h"
#include "screen/graphics.h"
#include "state/state.h"
#include "tests/core/test_state.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// A full record whose codes differ from their neighbours: 0, 17, 34 and so on, up to 4095 * 16 =
// 65520, which still fits 16 bits. Place 5 gets the highest code there is. The time has
// milliseconds, so that a loss of them in the file or its name would show.
records::Record sample_record() {
  records::Record record;
  for (int i = 0; i < 4096; ++i) record.codes.push_back(static_cast<uint16_t>(i * 16 + i % 7));
  record.codes[5] = 65535;
  record.info = {RecordSource::kRealCard, sys_days{2026y / 12 / 22} + 14h + 39min + 37s + 125ms};
  return record;
}

TEST(RecordFile, WritesTheHeaderAndReadsBackWhatItWrote) {
  const records::Record record = sample_record();
  const std::string text = record_text(record);
  EXPECT_TRUE(
      text.starts_with("# camview record, format 1\n"
                       "# read: 2026-12-22T14:39:37.125Z\n"
                       "# source: real card\n"
                       "# crate: 0\n"
                       "# recorder station: 17\n"
                       "# trigger station: 11\n"
                       "# samples: 4096\n"
                       "# volts per code: 0.005\n"
                       "# code offset: 2048\n"
                       "0\n17\n34\n"))
      << text.substr(0, 300);
  std::string error;
  const auto back = records::parse_record(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->codes, record.codes);
  EXPECT_EQ(back->info.source, RecordSource::kRealCard);
  EXPECT_EQ(back->info.read_at, record.info.read_at);
  // The name carries the time to the millisecond, with the 125 as its last part.
  EXPECT_EQ(records::file_stem(record.info.read_at), "camview-20261222-143937-125");
}

// Files a person or another program may well write: CR LF line ends, a long header of notes.
TEST(RecordFile, ReadsCrLfLinesAndAnyNumberOfComments) {
  const records::Record record = sample_record();
  const std::string text = record_text(record);
  std::string crlf;
  // Each line feed becomes a carriage return and a line feed; other characters pass as they are.
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string noted = text;
  std::string notes;
  for (int i = 0; i < 200; ++i) notes += "# note " + std::to_string(i) + "\n";
  // The notes go in before the "read" line and thus after the format line, which has to stay the
  // first of the file.
  noted.insert(noted.find("# read:"), notes);
  for (const std::string& good : {crlf, noted}) {
    std::string error;
    const auto back = records::parse_record(good, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->codes, record.codes);
    EXPECT_EQ(back->info.read_at, record.info.read_at);
  }
}

TEST(RecordFile, AKnownSampleIntervalIsAHeaderLineOfItsOwn) {
  records::Record record = sample_record();
  record.info.sample_interval_s = 250e-9;
  const std::string text = record_text(record);
  EXPECT_NE(text.find("# code offset: 2048\n# sample interval: 2.5e-07 s\n0\n"), std::string::npos);
  std::string error;
  const auto back = records::parse_record(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->info.sample_interval_s, 250e-9);
  // A record without the line, as every file before it, has none.
  EXPECT_EQ(records::parse_record(record_text(sample_record()), &error)->info.sample_interval_s, 0);
  for (const char* interval : {"fast", "1e308"}) {
    const auto bad = records::parse_record(
        text.substr(0, text.find("2.5e-07")) + interval + text.substr(text.find(" s\n0\n") + 2),
        &error);
    EXPECT_FALSE(bad);
    EXPECT_EQ(error, "line 10: the sample interval is not like 2.5e-07 s, from 1 ps to 3600 s");
  }
}

TEST(RecordFile, SampleIntervalsAsTheUserWritesThem) {
  const struct {
    const char* text;
    double seconds;  // 0: refused
  } cases[] = {
      {"1us", 1e-6},
      {"250ns", 250e-9},
      {"250 ns", 250e-9},
      {"0.1us", 0.1e-6},
      {"2.5e-07 s", 2.5e-7},
      {"1s", 1},
      {"20ms", 20e-3},
      {"800ps", 800e-12},
      {"", 0},
      {"us", 0},
      {"1", 0},
      // One reading of times for every option: the micro sign or u, minutes and hours too.
      {"250\u00b5s", 250e-6},
      {"250 us", 250e-6},
      {"1 min", 60},
      {"0.5h", 1800},
      {"2h", 0},
      {"0ns", 0},
      {"-1us", 0},
      {"1e-3us", 0},
      {"1..2us", 0},
      {"1e999s", 0},
      // A recorder's clock runs from 1 ps to an hour a sample.
      {"1ps", 1e-12},
      {"3600s", 3600},
      {"0.9ps", 0},
      {"3600.001s", 0},
      {"1e308s", 0},
      {"5e-324s", 0},
      {" 1us", 0},
      {"1  us", 0},
      {"nanus", 0},
  };
  for (const auto& c : cases) {
    const std::optional<double> seconds = records::parse_sample_interval(c.text);
    if (c.seconds == 0) {
      EXPECT_FALSE(seconds) << c.text;
    } else {
      ASSERT_TRUE(seconds) << c.text;
      EXPECT_EQ(*seconds, c.seconds) << c.text;
      EXPECT_EQ(records::parse_sample_interval(records::sample_interval_text(*seconds)), *seconds);
    }
  }
}

// A record of a run names the run and its number, and a note, in lines of their own after
// the module facts; files without them read as records of no run, and the two run lines
// come together or not at all.
TEST(RecordFile, ARecordOfARunNamesTheRunItsNumberAndItsNote) {
  records::Record record = sample_record();
  record.info.run_file = "run3k.h5";
  record.info.run_record = 5;
  record.info.note = "bench A, cable 3";
  const std::string text = record_text(record);
  EXPECT_NE(text.find("# code offset: 2048\n# run: run3k.h5\n# run record: 5\n"
                      "# note: bench A, cable 3\n0\n"),
            std::string::npos)
      << text.substr(0, 400);
  std::string error;
  const auto back = records::parse_record(text, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->info.run_file, "run3k.h5");
  EXPECT_EQ(back->info.run_record, 5);
  EXPECT_EQ(back->info.note, "bench A, cable 3");
  const auto plain = records::parse_record(record_text(sample_record()), &error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->info.run_record, 0);
  EXPECT_EQ(plain->info.note, "");
  // Notes written by hand, several of them, travel as one.
  const std::string two_notes = text.substr(0, text.find("# run:")) +
                                "# note: first\n# note: second\n" +
                                text.substr(text.find("0\n17\n"));
  EXPECT_EQ(records::parse_record(two_notes, &error)->info.note, "first; second") << error;
  // The same value written otherwise is the same fact.
  const std::string plain_text = record_text(sample_record());
  std::string otherwise = plain_text;
  otherwise.replace(otherwise.find("0.005"), 5, "5.0e-3");
  EXPECT_TRUE(records::parse_record(otherwise, &error)) << error;

  // Whatever a note or a run's name holds, it stays on its line and comes back byte for byte.
  for (const std::string& hostile :
       {std::string("two\nlines"), std::string("two\r\nlines\r"), std::string("caf\xe9"),
        std::string("ring\x07\x7f"), std::string("C:\\new\\x41 \\"), std::string("\xef\xbf")}) {
    records::Record odd = sample_record();
    odd.info.note = hostile;
    odd.info.run_file = hostile + ".h5";
    odd.info.run_record = 1;
    const std::string odd_text = record_text(odd);
    EXPECT_EQ(std::count(odd_text.begin(), odd_text.end(), '\n'), 12 + 4096);
    const auto odd_back = records::parse_record(odd_text, &error);
    ASSERT_TRUE(odd_back) << error;
    EXPECT_EQ(odd_back->info.note, hostile);
    EXPECT_EQ(odd_back->info.run_file, hostile + ".h5");
  }

  const auto with = [&text](const std::string& from, const std::string& to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  const struct {
    std::string text;
    std::string error;
  } refused[] = {
      {with("# run: run3k.h5\n", ""), "line 10: a \"run record\" line without the \"run\" it is of"},
      {with("# run record: 5\n", ""), "line 10: a \"run\" line without the \"run record\""},
      {with("record: 5", "record: 0"), "line 11: the run record is not a record number, 1 or more"},
      {with("record: 5", "record: 5x"), "line 11: the run record is not a record number, 1 or more"},
      {with("# run: run3k.h5\n", "# run: a.h5\n# run: b.h5\n"),
       "line 11: a second \"run\" line (the first is on line 10)"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(records::parse_record(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(RecordFile, RefusesWhatIsNotARecordNamingTheLine) {
  const std::string good = record_text(sample_record());
  const auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {with("# camview record, format 1\n", ""),
       "line 1: not a camview record file (its first line is \"# camview record, format 1\")"},
      {with("format 1", "format 2"),
       "line 1: not a camview record file (its first line is \"# camview record, format 1\")"},
      {with("14:39:37.125Z", "14:39:37Z"),
       "line 2: the time read is not like 2026-12-22T14:39:37.125Z"},
      {with("2026-12-22", "2026-02-30"),
       "line 2: the time read is not like 2026-12-22T14:39:37.125Z"},
      // The system clock holds 1677-09-21 to 2262-04-11; whole years of it are read.
      {with("2026-12-22", "2262-01-01"),
       "line 2: the time read is outside the years 1678 to 2261 that camview can hold"},
      {with("2026-12-22", "1677-12-31"),
       "line 2: the time read is outside the years 1678 to 2261 that camview can hold"},
      {with("2026-12-22", "0000-01-01"),
       "line 2: the time read is outside the years 1678 to 2261 that camview can hold"},
      {with("2026-12-22", "9999-12-31"),
       "line 2: the time read is outside the years 1678 to 2261 that camview can hold"},
      {with("# source: real card\n", "# source: real card\n# read: 2026-12-23T00:00:00.000Z\n"),
       "line 4: a second \"read\" line (the first is on line 2)"},
      {with("# source: real card\n", "# source: real card\n# source: real card\n"),
       "line 4: a second \"source\" line (the first is on line 3)"},
      {good + "# source: simulated bench\n",
       "line 4106: \"source\" line after the codes; the header comes first"},
      {with("# camview record, format 1\n", "") + "# camview record, format 1\n",
       "line 1: not a camview record file (its first line is \"# camview record, format 1\")"},
      {with("real card", "the moon"),
       "line 3: the source is neither \"simulated bench\" nor \"real card\""},
      {with("# source: real card\n", ""),
       "line 1: the header does not say where the record came from"},
      {with("\n17\n", "\n17 18\n"), "line 4105: more than 4096 codes"},
      {with("\n17\n", "\n65536\n"), "line 11: 65536 is out of range (codes are 0 to 65535)"},
      {with("\n17\n", "\n"), "line 4104: the file ends after 4095 codes; a record has 4096"},
      // Facts of another module than the one whose codes this program reads.
      {with("volts per code: 0.005", "volts per code: 1e30"),
       "line 8: the \"volts per code\" is \"1e30\", not the 0.005 this program reads the codes by"},
      {with("volts per code: 0.005", "volts per code: -0.005"),
       "line 8: the \"volts per code\" is \"-0.005\", not the 0.005 this program reads the codes by"},
      {with("code offset: 2048", "code offset: 0"),
       "line 9: the \"code offset\" is \"0\", not the 2048 this program reads the codes by"},
      {with("samples: 4096", "samples: 4096 codes"),
       "line 7: the \"samples\" is \"4096 codes\", not the 4096 this program reads the codes by"},
      {with("# code offset: 2048\n", "# code offset: 2048\n# note: " + std::string(201, 'n') + "\n"),
       "line 10: a note is at most 200 bytes, and this one is 201"},
      {with("# code offset: 2048\n",
            "# code offset: 2048\n# note: " + std::string(120, 'n') + "\n# note: " +
                std::string(120, 'n') + "\n"),
       "line 11: a note is at most 200 bytes, and this one is 242"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(records::parse_record(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
  // The whole header after the codes.
  const std::string codes = good.substr(good.find("\n0\n") + 1);
  std::string error;
  EXPECT_FALSE(records::parse_record(codes + good.substr(0, good.find("\n0\n") + 1), &error));
  EXPECT_EQ(error, "line 4097: format line after the codes; the header comes first");
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state(s);
    use_screen(s, screen_);
    char pattern[] = "/tmp/camview-records-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    reset_program_state(s);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  reading::HeadlessScreen screen_{""};
  fs::path dir_;
  // The time of the save, on a full second, so names made from it end in -000. The sample record's
  // own time ends in 125 ms, which tells the two sources of a name apart.
  const system_clock::time_point now_ = sys_days{2026y / 12 / 22} + 14h + 39min + 37s;
};

TEST_F(SaveTest, ARecordShownAndSavedReadsBackAsTheSameRecord) {
  records::show_record(s, sample_record());
  std::vector<float> volts;
  for (int16_t i = 0; i < N_max; ++i) volts.push_back(s.U[i]);
  const std::string dir = dir_.string();
  EXPECT_EQ(records::save_shown(s, dir, now_).message,
            "Saved " + dir + "/camview-20261222-143937-000.rec and " + dir +
                "/camview-20261222-143937-000.png");
  // The next save in the same second takes the next free name; nothing is replaced.
  EXPECT_EQ(records::save_shown(s, dir, now_).message,
            "Saved " + dir + "/camview-20261222-143937-000_002.rec and " + dir +
                "/camview-20261222-143937-000_002.png");
  // In the order of the saves, as names sort.
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "camview-20261222-143937-000.png", "camview-20261222-143937-000.rec",
                         "camview-20261222-143937-000_002.png", "camview-20261222-143937-000_002.rec"}));

  reset_program_state(s);
  std::string error;
  const auto back = records::read_record_file(dir + "/camview-20261222-143937-000.rec", &error);
  ASSERT_TRUE(back) << error;
  records::show_record(s, *back);
  for (int16_t i = 0; i < N_max; ++i) ASSERT_EQ(s.U[i], volts[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(s.record_info.source, RecordSource::kRealCard);
}

// A record of a run is saved under a name that says which, after the time, so that names
// still sort by the time of the save.
TEST_F(SaveTest, ARecordOfARunIsNamedByItsRunAndNumber) {
  records::Record record = sample_record();
  record.info.run_file = "run 3k.h5";
  record.info.run_record = 5;
  records::show_record(s, record);
  const std::string dir = dir_.string();
  EXPECT_EQ(records::save_shown(s, dir, now_).message,
            "Saved " + dir + "/camview-20261222-143937-000-run_3k-record5.rec and " + dir +
                "/camview-20261222-143937-000-run_3k-record5.png");
  std::string error;
  const auto back =
      records::read_record_file(dir + "/camview-20261222-143937-000-run_3k-record5.rec", &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->info.run_file, "run 3k.h5");
  EXPECT_EQ(back->info.run_record, 5);
}

TEST_F(SaveTest, WithoutCodesOnlyThePictureIsSavedAndTheTitleSaysWhy) {
  fill_test_signal(s);
  const std::string dir = dir_.string();
  EXPECT_EQ(records::save_shown(s, dir, now_).message,
            "Saved " + dir +
                "/camview-20261222-143937-000.png; the test signal has no codes, so there is no "
                "record");
  // A name taken by either file is not used for the other.
  std::ofstream(dir + "/camview-20261222-143937-000_002.rec") << "mine";
  s.record_info = {};
  EXPECT_EQ(
      records::save_shown(s, dir, now_).message,
      "Saved " + dir +
          "/camview-20261222-143937-000_003.png; the last readout gave up, so there is no record");
  EXPECT_EQ(names(), (std::vector<std::string>{"camview-20261222-143937-000.png",
                                               "camview-20261222-143937-000_002.rec",
                                               "camview-20261222-143937-000_003.png"}));
}

TEST_F(SaveTest, AFailedSaveSaysWhyAndLeavesTheFolderAsItWas) {
  records::show_record(s, sample_record());
  const std::string missing = dir_.string() + "/gone";
  EXPECT_FALSE(records::save_shown(s, missing, now_).complete);
  EXPECT_EQ(records::save_shown(s, missing, now_).message,
            "Nothing saved: cannot write " + missing +
                "/camview-20261222-143937-000.rec: No such file or directory");
  const records::KeepResult kept = records::keep_record(missing, sample_record());
  EXPECT_EQ(kept.path, "");
  EXPECT_EQ(kept.error,
            "cannot write " + missing + "/camview-20261222-143937-125.rec: No such file or directory");
  EXPECT_TRUE(names().empty());
}

// A run may hold any time the system clock does, a record file the years 1678 to 2261: a
// record of a run read beyond them is not saved, with the reason, and any that is saved opens.
TEST_F(SaveTest, ARecordIsSavedOnlyWhenItsTimeOpensAgain) {
  const std::string dir = dir_.string();
  const struct {
    system_clock::time_point read_at;
    std::string refused;  // empty: saved
  } cases[] = {
      {system_clock::time_point::min(),
       "Nothing saved: its time read, 1677-09-21T00:12:43.145Z, is outside the years 1678 to "
       "2261 that a record file holds"},
      {system_clock::time_point::max(),
       "Nothing saved: its time read, 2262-04-11T23:47:16.854Z, is outside the years 1678 to "
       "2261 that a record file holds"},
      {sys_days{1678y / 1 / 1}, ""},
      {sys_days{2261y / 12 / 31} + 23h + 59min + 59s + 999ms, ""},
  };
  for (const auto& c : cases) {
    records::Record record = sample_record();
    record.info.read_at = c.read_at;
    records::show_record(s, record);
    const records::SaveResult saved = records::save_shown(s, dir, now_);
    if (!c.refused.empty()) {
      EXPECT_EQ(saved.message, c.refused);
      EXPECT_FALSE(saved.complete);
      continue;
    }
    ASSERT_TRUE(saved.complete) << saved.message;
    const std::string path = saved.message.substr(6, saved.message.find(" and ") - 6);
    std::string error;
    const auto back = records::read_record_file(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->info.read_at, c.read_at);
  }
  EXPECT_EQ(names().size(), 4u);  // the two saved records and their pictures
}

// Folder syncs that fail with EIO from the n-th on, as on a failing disk.
struct FailingFolderSyncs : files::SystemCalls {
  explicit FailingFolderSyncs(int first_failing) : first_failing(first_failing) {}
  int fsync(int fd) override {
    struct stat status {};
    // The count goes up for directories alone, as the test of the file type comes before it. Syncs
    // of the files themselves go through to the system and do not shift the numbering, which
    // starts at 1.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && ++folder_syncs >= first_failing) {
      // Set as the real call would, since the message is made from errno.
      errno = EIO;
      return -1;
    }
    return SystemCalls::fsync(fd);
  }
  int first_failing;
  int folder_syncs = 0;
};

// A file whose folder could not be synced after it took its name is the save's own: it is
// kept, said to be in place but at risk, and never taken for a stranger's.
TEST_F(SaveTest, AFolderThatCannotBeSyncedKeepsTheFilesAndSaysSo) {
  records::show_record(s, sample_record());
  const std::string dir = dir_.string();
  const std::string base = dir + "/camview-20261222-143937-000";
  const auto unsynced = [](const std::string& path) {
    return "cannot sync the folder of " + path +
           ": Input/output error (the file is in place, but may not survive a power cut)";
  };
  for (const int first_failing : {1, 2}) {  // every folder sync; the picture's alone
    FailingFolderSyncs failing(first_failing);
    files::use_system_calls(&failing);
    const records::SaveResult result = records::save_shown(s, dir, now_);
    files::use_system_calls(nullptr);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.message, "Saved " + base + ".rec and " + base + ".png; but " +
                                  unsynced(first_failing == 1 ? base + ".rec" : base + ".png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"camview-20261222-143937-000.png",
                                                 "camview-20261222-143937-000.rec"}));
    fs::remove(base + ".rec");
    fs::remove(base + ".png");
  }

  FailingFolderSyncs failing(1);
  files::use_system_calls(&failing);
  const records::KeepResult kept = records::keep_record(dir, sample_record());
  files::use_system_calls(nullptr);
  EXPECT_EQ(kept.path, dir + "/camview-20261222-143937-125.rec");
  EXPECT_EQ(kept.error, unsynced(kept.path));
  EXPECT_EQ(names(), std::vector<std::string>{"camview-20261222-143937-125.rec"});
}

// The record is written first; when the picture then fails (here a full disk, made with a
// file-size limit in a child that the record fits under and the picture does not), the
// record goes too and the message says why.
TEST_F(SaveTest, APictureThatFailsTakesTheRecordWithIt) {
  records::show_record(s, sample_record());
  // Noise does not compress: the picture becomes far larger than the record.
  uint32_t seed = 12345;
  for (int16_t y = 0; y < 480; ++y) {
    for (int16_t x = 0; x < 640; ++x) {
      seed = seed * 1103515245u + 12345u;
      setcolor(s, static_cast<int16_t>((seed >> 16) % 16));
      line(s, x, y, x, y);
    }
  }
  const std::string dir = dir_.string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const records::SaveResult result = records::save_shown(s, dir, now_);
    const bool said =
        !result.complete && result.message == "Nothing saved: cannot write " + dir +
                                                  "/camview-20261222-143937-000.png: File too large";
    ::_exit(said ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(names().empty());
}

}  // namespace
