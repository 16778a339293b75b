// The window programs' command line: what it takes, each way it is refused, and the
// session it asks for, checked before anything runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "tests/core/test_state.h"

namespace {

// Builds what main would receive: the program's name first, and a null pointer last that the count
// leaves out, so no arguments at all still make a count of 1. The pointers refer to the strings in
// args, so they are taken only after the insertion, which may move those strings.
std::optional<cli::Options> parse(std::vector<std::string> args, std::string* error) {
  args.insert(args.begin(), "camview");
  std::vector<const char*> argv;
  for (std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return cli::parse_command_line(cli::kCamview, static_cast<int>(args.size()), argv.data(), error);
}

TEST(WindowOptions, TakesFoldersARecordAndTheUsualForms) {
  std::string error;
  auto options = parse({}, &error);
  // An assertion rather than an expectation, here and after the later parses: going on would
  // dereference an empty optional.
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->save_dir, ".");
  EXPECT_EQ(options->keep_dir, "");
  EXPECT_EQ(options->record, "");

  // A value may follow "=" or be the next argument. The bare "--" ends the options, so a record
  // whose name starts with a dash can still be given.
  options = parse({"--save-dir=/tmp/a", "--keep-records", "/tmp/b", "--", "-odd.rec"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->save_dir, "/tmp/a");
  EXPECT_EQ(options->keep_dir, "/tmp/b");
  EXPECT_EQ(options->record, "-odd.rec");

  // After "=" an option-like folder is meant; "-" and "-1" are no options.
  options = parse({"--save-dir=--odd", "--keep-records", "-1"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->save_dir, "--odd");
  EXPECT_EQ(options->keep_dir, "-1");

  // The file is named twice because the options lean on different names: --append needs the --run
  // file, and --record picks from the run given as a plain argument.
  options = parse({"--run", "r.h5", "--append", "--record=7", "--sample-interval", "250ns", "r.h5"},
                  &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->run, "r.h5");
  EXPECT_TRUE(options->append);
  EXPECT_EQ(options->run_record, 7);
  // The doubles are compared exactly, so the conversion from "250ns" must give the very value the
  // literal 250e-9 has, not one a rounding step away.
  EXPECT_EQ(options->sample_interval_s, 250e-9);

  // The bounds of "c": records, and a time in any of its units.
  const struct {
    const char* duration;
    // Whole nanoseconds, in 64 bits because 32 are too few: 1.5h is 5400 s, or 5,400,000,000,000
    // ns.
    int64_t ns;
  } durations[] = {{"90s", 90'000'000'000},
                   {"10min", 600'000'000'000},
                   {"1.5h", 5'400'000'000'000},
                   {"250ms", 250'000'000},
                   {"10 s", 10'000'000'000},
                   {"1 min", 60'000'000'000},
                   {"2500\u00b5s", 2'500'000}};
  for (const auto& d : durations) {
    // Both bounds are given together, so neither may exclude the other or overwrite it.
    options = parse({"--records", "5", "--duration", d.duration}, &error);
    ASSERT_TRUE(options) << d.duration << ": " << error;
    EXPECT_EQ(options->record_bound, 5);
    EXPECT_EQ(options->duration_ns, d.ns) << d.duration;
  }
  options = parse({"--follow", "r.h5"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->follow);

  // Asking for help does not discard the rest of the line: the record named before it is still
  // reported.
  options = parse({"x.rec", "-h"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->help);
  EXPECT_EQ(options->record, "x.rec");
  // Parsing twice in one process starts afresh.
  options = parse({"--version"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->version);
  EXPECT_FALSE(options->help);
}

// The messages are compared whole, so a change of wording in the parser has to be made here too.
// An option counts as repeated even if its value is the same and one use has "=" and the other
// does not. In "-hx" the h is accepted as an option of its own, so the message names the x. The
// time 1e308s reads as a number but lies far beyond 3600 s, and only a number without any unit,
// such as 10, gets the added advice about units.
TEST(WindowOptions, RefusesWhatItDoesNotKnowOrTakesTwice) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--save-dir"}, "--save-dir needs a value"},
      {{"--save-dir="}, "--save-dir: no folder name (an empty one)"},
      {{"--save-dir", "a", "--save-dir=b"}, "--save-dir is given twice"},
      {{"--keep-records=a", "--keep-records", "a"}, "--keep-records is given twice"},
      {{"--records", "0"}, "--records: 0 is not a whole number of records, 1 or more"},
      // A unit given as an argument of its own leaves a bare number: the message says so.
      {{"--duration", "10", "s"},
       "--duration: 10 is not a time from 1 ms to a year such as 90s, \"10 s\", 10min or 1.5h "
       "(ps, ns, us or \u00b5s, ms, s, min or h): a number needs its unit with it, as 10s or "
       "\"10 s\" in quotes"},
      {{"--duration=0.5ms"},
       "--duration: 0.5ms is not a time from 1 ms to a year such as 90s, \"10 s\", 10min or "
       "1.5h (ps, ns, us or \u00b5s, ms, s, min or h)"},
      {{"--duration=400d"},
       "--duration: 400d is not a time from 1 ms to a year such as 90s, \"10 s\", 10min or "
       "1.5h (ps, ns, us or \u00b5s, ms, s, min or h)"},
      {{"--follow"}, "--follow follows a run, and there is no RUN.h5"},
      {{"--follow", "--record", "2", "r.h5"},
       "--follow shows the run's newest record, and --record another: use one"},
      {{"a.rec", "b.rec"}, "unexpected argument b.rec (one record file at most)"},
      // A value given to an option without one names that option, not a stray character.
      {{"--version=1"}, "--version takes no value"},
      {{"--help=x"}, "--help takes no value"},
      {{"-hx"}, "unknown option -x"},
      {{"--append"}, "--append adds to the --run file, and there is no --run"},
      {{"--record", "2"}, "--record picks a record of a run, and there is no RUN.h5"},
      {{"--record", "0", "r.h5"}, "--record: 0 is not a record number, 1 or more"},
      {{"--run="}, "--run: no file name (an empty one)"},
      {{"--sample-interval", "fast"},
       "--sample-interval: fast is not a time from 1 ps to 3600 s such as 1us or \"250 ns\" "
       "(ps, ns, us or \u00b5s, ms, s, min or h)"},
      {{"--sample-interval", "1e308s"},
       "--sample-interval: 1e308s is not a time from 1 ps to 3600 s such as 1us or \"250 ns\" "
       "(ps, ns, us or \u00b5s, ms, s, min or h)"},
      // The folder forgotten: the next option is not taken as its name.
      {{"--save-dir", "--keep-records", "/tmp"},
       "--save-dir needs a value, not the option-like --keep-records (write "
       "--save-dir=--keep-records if that is meant)"},
      {{"--keep-records", "-h"},
       "--keep-records needs a value, not the option-like -h (write --keep-records=-h if that "
       "is meant)"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so a message left by the case before cannot pass for this one's.
    std::string error;
    EXPECT_FALSE(parse(c.args, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// Makes options that differ from the defaults in one text field, chosen by a member pointer so
// that a table row can name it. The parser is bypassed, and the value reaches the later checks as
// it stands.
cli::Options with(std::string cli::Options::*field, const std::string& value) {
  cli::Options options;
  options.*field = value;
  return options;
}

// These checks look at the file system, which parsing leaves alone. /dev/null exists but is no
// folder, and read as a record it ends at once with 0 codes, so a record's contents are checked
// here and not just its presence. The text after "cannot read" is the system's own for reading a
// folder.
TEST(WindowOptions, ChecksFoldersAndTheRecordBeforeTheWindowOpens) {
  using cli::Options;
  const struct {
    Options options;
    std::string error;
  } cases[] = {
      {with(&Options::save_dir, "/nonexistent"), "--save-dir /nonexistent: not a folder"},
      {with(&Options::keep_dir, "/dev/null"), "--keep-records /dev/null: not a folder"},
      {with(&Options::record, "/"), "/: cannot read: Is a directory"},
      {with(&Options::record, "/dev/null"),
       "/dev/null: line 1: the file ends after 0 codes; a record has 4096"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The request is an argument of session_of, so it is made first and must exist, as it is
    // dereferenced at once. Both calls share the error string.
    EXPECT_FALSE(
        cli::session_of(s, c.options, *cli::request_of(cli::kCamview, c.options, &error), &error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  const Options kept = with(&Options::keep_dir, "/tmp");
  const auto session =
      cli::session_of(s, kept, *cli::request_of(cli::kCamview, kept, &error), &error);
  ASSERT_TRUE(session) << error;
  EXPECT_EQ(session->save_dir, ".");
  EXPECT_EQ(session->keep_dir, "/tmp");
  // No record was named, so there is none to start with; that is no error.
  EXPECT_FALSE(session->start_record);

  // A run to follow that is not made yet is awaited whatever its name; a file that is there
  // and no run is refused.
  Options follow = with(&Options::record, testing::TempDir() + "/not made yet");
  // Following is what makes a missing file acceptable. The path lies in the test's temporary
  // folder, has a space in it and lacks the usual .h5 ending.
  follow.follow = true;
  const auto awaiting =
      cli::session_of(s, follow, *cli::request_of(cli::kCamview, follow, &error), &error);
  ASSERT_TRUE(awaiting) << error;
  // The path given as the record is handed on as the file to step through, though nothing exists
  // there yet.
  EXPECT_EQ(awaiting->step_file, follow.record);
  EXPECT_TRUE(awaiting->follow);
  // Only the path changes, so the refusal comes from what is found there and not from the other
  // options.
  follow.record = "/dev/null";
  EXPECT_FALSE(cli::session_of(s, follow, *cli::request_of(cli::kCamview, follow, &error), &error));
  EXPECT_EQ(error, "--follow follows a run, and /dev/null is not one");
}

}  // namespace
