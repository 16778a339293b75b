// The render tool's command line, the key scripts it takes, and the --help of all three
// programs, made from the one option table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/key_script.h"
#include "cli/option_table.h"
#include "cli/request.h"
#include "cli/usage.h"

namespace {

using cli::parse_key_script;

// Puts a program name in front, since the parser expects the layout of main's arguments, where the
// first entry is the program and not an option. The vector is taken by value, so the insertion
// never reaches the caller's list, but it holds bare pointers, so the strings behind them must
// outlive the call.
std::optional<cli::Options> parse(std::vector<const char*> args, std::string* error) {
  args.insert(args.begin(), "camview-render");
  return cli::parse_command_line(cli::kRender, static_cast<int>(args.size()), args.data(), error);
}

// What the line asks for once parsed: a picture or the tables of many records.
std::optional<cli::Request> decide(std::vector<const char*> args, std::string* error) {
  // A line can be refused at two stages, by the parser for its form or by request_of for what its
  // options ask together. Both report through the same error string, so a test that goes through
  // here need not know which stage refused.
  const auto options = parse(std::move(args), error);
  if (!options) return std::nullopt;
  return cli::request_of(cli::kRender, *options, error);
}

// A refused line gives false, the same as a line that asks for a picture, so the refusal is
// recorded as a failure of its own first. Without that check, a case expecting false would pass on
// a line that was never accepted.
bool asks_for_tables(std::vector<const char*> args) {
  std::string error;
  const auto request = decide(std::move(args), &error);
  EXPECT_TRUE(request) << error;
  return request && request->work == cli::Work::kTables;
}

// The first table pairs a script with the exact bytes it must become, and the second holds near
// misses of the same forms. A new token form needs an entry in the first and its close
// misspellings in the second.
TEST(KeyScript, EachTokenIsExactlyOneDocumentedForm) {
  // One zero byte, built from a character because a string made from the literal "\0" would be
  // empty. Keys without a character of their own become this byte and a code: <up> is 0 then H,
  // two bytes. The function keys run on from 0x3b, so <f10> is 0x3b + 9 = 0x44. A < that came from
  // <lt> is not read again as the start of a token, which is why <lt><LT>up> ends as the plain
  // text <<up>.
  const std::string e{'\0'};
  const struct {
    const char* script;
    std::string bytes;
  } accepted[] = {
      {"xq", "xq"},
      {"<up><DOWN><Left><right>", e + "H" + e + "P" + e + "K" + e + "M"},
      {"<f1><F10>", e + "\x3b" + e + "\x44"},
      {"<pgup><PgDn><home><END>", e + "I" + e + "Q" + e + "G" + e + "O"},
      {"<esc><enter>", "\x1b\r"},
      {"<0x00><0xfF><0x7e>", e + "\xff~"},
      {"<lt><LT>up>", "<<up>"},
      {"a>b", "a>b"},
      {"", ""},
  };
  for (const auto& [script, bytes] : accepted) {
    std::string error;
    const auto keys = parse_key_script(script, &error);
    // Has to be the fatal form of the check, because the next line dereferences the result.
    ASSERT_TRUE(keys) << script << ": " << error;
    EXPECT_EQ(*keys, bytes) << script;
  }
  // A hex token takes exactly two digits, so one digit, three digits, a sign or a leading space
  // are all refused, even where a lenient number reader would take them. Function keys run from 1
  // to 10 without leading zeros, so f0, f01 and f11 fail. An opening < must always be closed,
  // while a lone > is ordinary text, as a>b shows in the table above.
  for (const char* script :
       {"<0x-1>", "<0x+1>", "<0x1>", "<0x123>", "<0x4g>", "< 0x41>", "<up", "x<", "<bogus>",
        "<f01>", "<f0>", "<f11>", "<f+1>", "<>", "<<up>", "<escape>"}) {
    std::string error;
    EXPECT_FALSE(parse_key_script(script, &error)) << script;
    // Every refusal must mention <lt>, because that is how a user writes the plain < that may have
    // been meant.
    EXPECT_NE(error.find("<lt>"), std::string::npos) << error;
  }
}

TEST(KeyScript, AMessageShowsABadTokenCutShortAndEscaped) {
  std::string error;
  // The run of letters is joined on as a separate string because a is also a hex digit: written in
  // one literal, \x01aaa would be read as a single longer escape.
  EXPECT_FALSE(parse_key_script("<\x01" + std::string(1000, 'a') + ">", &error));
  EXPECT_NE(error.find("<\\x01aaa"), std::string::npos) << error;
  EXPECT_LT(error.size(), 256u);  // the token cut short, then the forms a token takes
}

TEST(RenderOptions, ValuesAndTheirSpellings) {
  std::string error;
  // Mixes the two ways of giving a value, after = and as the next argument. A lone - counts as a
  // value and not as an option, and the closing -- with nothing after it adds no record.
  const auto options = parse(
      {
          "--keys=r<up>",
          "--png",
          "p.png",
          "--scale=3",
          "--svg",
          "-",
          "--fault",
          "no-lam",
          "--fault=no-ready",
          "--wait-limit",
          "1",
          "--sim-signal=moving-burst",
          "--sim-seed",
          "4294967295",
          "--",
      },
      &error);
  ASSERT_TRUE(options) << error;
  // The length is given because the expected bytes hold a zero in the middle: r, 0, H. Built from
  // the bare literal, the string would stop after r.
  EXPECT_EQ(options->keys, std::string("r\0H", 3));
  EXPECT_EQ(options->png, "p.png");
  EXPECT_EQ(options->scale, 3);
  EXPECT_EQ(options->svg, "-");
  // --fault may be repeated and its values gather in the order given, unlike --png or --keys,
  // where a second use is refused.
  EXPECT_EQ(options->faults, (std::vector<std::string>{"no-lam", "no-ready"}));
  EXPECT_EQ(options->wait_limit_ms, 1);
  EXPECT_EQ(options->sim_signal, sim::SignalShape::kMovingBurst);
  // The largest seed accepted, 2^32 - 1. The next number up, 4294967296, is among the refused
  // lines further down.
  EXPECT_EQ(options->sim_seed, 4294967295u);
  // Without them, the default signal and the program's own seed.
  EXPECT_EQ(parse({}, &error)->sim_signal, sim::SignalShape::kBursts);
  // An absent seed stays distinct from a seed of 0, which is itself a valid value.
  EXPECT_EQ(parse({}, &error)->sim_seed, std::nullopt);

  // A value that looks like an option is taken when written with "=".
  ASSERT_TRUE(parse({"--png=--svg", "--keys=-x"}, &error)) << error;
  ASSERT_TRUE(parse({"-h"}, &error)->help);
  ASSERT_TRUE(parse({"--version"}, &error)->version);
  EXPECT_EQ(parse({"--keys-file", "-"}, &error)->keys_file, "-");
}

TEST(RenderOptions, TheTablesOfManyRecords) {
  std::string error;
  const auto options =
      parse({"a.rec", "-j3", "b.rec", "--skip-bad", "c.rec", "--bars-h5", "t.h5"}, &error);
  ASSERT_TRUE(options) << error;
  // Records and options may be mixed on the line. The first record goes to one field and the later
  // ones to a list in their order, so code that wants all the records has to read both.
  EXPECT_EQ(options->record, "a.rec");
  EXPECT_EQ(options->more_records, (std::vector<std::string>{"b.rec", "c.rec"}));
  EXPECT_EQ(options->jobs, 3);
  EXPECT_TRUE(options->skip_bad);
  EXPECT_TRUE(asks_for_tables({"a.rec", "-j3", "b.rec", "--skip-bad", "c.rec", "--bars-h5", "t"}));
  EXPECT_EQ(parse({"-j", "2", "a.rec", "--csv", "s"}, &error)->jobs, 2);
  const auto range = parse({"RUN.h5", "--record", "10:", "--bars-csv", "t"}, &error);
  ASSERT_TRUE(range) << error;
  // An open range such as 10: sets the first record and leaves the last one empty, whereas the
  // single number 7 further down sets the last record as well.
  EXPECT_EQ(range->record_first, 10);
  EXPECT_FALSE(range->record_last);
  EXPECT_TRUE(asks_for_tables({"RUN.h5", "--record", "10:", "--bars-csv", "t"}));
  EXPECT_EQ(parse({"RUN.h5", "--record", "7", "--png", "p"}, &error)->record_last, 7);
  // One record and today's outputs: its picture and its own tables, as ever.
  EXPECT_FALSE(asks_for_tables({"a.rec", "--bars-csv", "t"}));
}

// A folder or a run file named as the record asks for the tables too, unless a picture or
// one record of the run is asked for; only the first bytes of a run are looked at.
TEST(RenderOptions, TheRecordNamedDecidesBetweenAPictureAndTheTables) {
  const std::filesystem::path folder = ::testing::TempDir() + "render_options_inputs";
  std::filesystem::create_directories(folder);
  // The names are kept in strings of their own because the cases below hold only pointers into
  // them.
  const std::string run = (folder / "run.h5").string();
  // These eight bytes are the HDF5 signature, enough for the file to count as a run although
  // nothing follows them. Binary mode keeps the line-ending bytes from being translated. The
  // stream is a temporary, so the file is written and closed by the end of the statement, before
  // anything looks at it.
  std::ofstream(run, std::ios::binary) << std::string("\x89HDF\r\n\x1a\n", 8);
  const std::string record = (folder / "a.rec").string();
  std::ofstream(record) << "not read here\n";
  const std::string dir = folder.string();
  // The same run file gives either answer depending on the options beside it. With only --bars-csv
  // or --report it means tables; adding --png, or --record 3, turns it back to a picture, and so
  // does naming no output at all. A plain record file and standard input stay with the picture
  // even when --bars-csv is given.
  const struct {
    std::vector<const char*> args;
    bool tables;
  } cases[] = {
      {{dir.c_str(), "--bars-csv", "t"}, true},
      {{run.c_str(), "--bars-csv", "t"}, true},
      {{run.c_str(), "--report", "f.svg"}, true},
      {{run.c_str(), "--bars-csv", "t", "--png", "p"}, false},
      {{run.c_str(), "--record", "3", "--bars-csv", "t"}, false},
      {{run.c_str(), "--png", "p"}, false},
      {{run.c_str()}, false},
      {{record.c_str(), "--bars-csv", "t"}, false},
      {{"-", "--bars-csv", "t"}, false},
  };
  for (const auto& [args, tables] : cases) {
    EXPECT_EQ(asks_for_tables(args), tables) << args.front() << " " << args.size();
  }
  std::string error;
  EXPECT_EQ(decide({run.c_str()}, &error)->input, cli::Input::kRunFile);
  EXPECT_EQ(decide({record.c_str()}, &error)->input, cli::Input::kRecordFile);
  // A folder asks for the tables, and so their rules hold.
  EXPECT_FALSE(decide({dir.c_str(), "--bars-csv", "t", "--png", "p"}, &error));
  EXPECT_EQ(error, "--png is for one record, and the tables of many are asked for");
  // The checks before this one do not leave the test when they fail, so the folder is still
  // removed after a failed case.
  std::filesystem::remove_all(folder);
}

// The figure's format comes from --report-format, or else from the name's ending, so that
// standard output can take a figure too.
TEST(RenderOptions, TheFiguresFormatByNameOrGiven) {
  using report::FigureFormat;
  // The ending is matched without regard to case. A name without a known ending, such as - or
  // figure, needs --report-format, and giving both is accepted as long as they agree.
  const struct {
    std::vector<const char*> args;
    FigureFormat format;
  } taken[] = {
      {{"--report", "f.PDF"}, FigureFormat::kPdf},
      {{"--report", "f.svg"}, FigureFormat::kSvg},
      {{"--report", "-", "--report-format", "pdf"}, FigureFormat::kPdf},
      {{"--report-format=svg", "--report", "figure"}, FigureFormat::kSvg},
      {{"--report", "f.svg", "--report-format", "svg"}, FigureFormat::kSvg},
  };
  for (const auto& [args, format] : taken) {
    std::string error;
    const auto options = parse(args, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->report_format, format) << args[1];
  }
  // A journal's column, in points; the run's figure takes the same width.
  std::string error;
  const auto column = parse({"--report", "f.pdf", "--figure-width", "85"}, &error);
  ASSERT_TRUE(column) << error;
  // Millimetres become points at 72 to the inch: 85 / 25.4 * 72 = 240.94.
  EXPECT_NEAR(column->figure_width_pt, 240.94, 0.01);
  EXPECT_EQ(column->run_figure.width_pt, column->figure_width_pt);
  // Panels in any order; the title left out of both figures.
  const auto parts =
      parse({"--report", "f.pdf", "--figure-panels", "c,a", "--no-figure-title"}, &error);
  ASSERT_TRUE(parts) << error;
  // The letters choose panels without setting their order: a is the waveform, b the map and c the
  // chart, so c,a leaves out only the map.
  EXPECT_TRUE(parts->figure_parts.waveform && parts->figure_parts.chart);
  EXPECT_FALSE(parts->figure_parts.map || parts->figure_parts.heading || parts->run_figure.heading);
  // A run's panels by the same letters: a its heat maps, b its mean panel.
  const auto means = parse({"--report", "f.pdf", "--figure-panels", "b"}, &error);
  ASSERT_TRUE(means) << error;
  EXPECT_TRUE(means->run_figure.means && !means->run_figure.maps);
  // The tallest page, in points, for both figures.
  const auto low = parse({"--report", "f.pdf", "--figure-height", "100"}, &error);
  ASSERT_TRUE(low) << error;
  // The same conversion as for the width: 100 / 25.4 * 72 = 283.46.
  EXPECT_NEAR(low->figure_parts.tallest_pt, 283.46, 0.01);
  EXPECT_EQ(low->run_figure.tallest_pt, low->figure_parts.tallest_pt);
  // The line parsed for column gave no --figure-height, so it must still hold the default limit.
  EXPECT_EQ(column->figure_parts.tallest_pt, report::kTallestPage);
}

TEST(RenderOptions, BadLinesAreRefusedWithTheirReason) {
  // Several entries sit just past a limit: 2147483648 is 2^31, one more than a signed 32-bit
  // number holds, and 17 is one over the largest scale. Others fix how a line is split. In --png=
  // x the value is the empty one after =, and x does not take its place. A -1 after --wait-limit
  // reaches the number check, while -h after --keys is refused as option-like. --k is ambiguous
  // because --keys and --keys-file both begin with it.
  const struct {
    std::vector<const char*> args;
    const char* message;
  } refused[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--png", "a", "--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"--help=1"}, "--help takes no value"},
      {{"--k", "x"}, "ambiguous option --k"},
      {{"--png"}, "--png needs a value"},
      {{"--png", "--svg", "s.svg"}, "--png needs a value, not the option-like --svg"},
      {{"--keys", "-h"}, "--keys needs a value, not the option-like -h"},
      {{"--wait-limit", "-1"}, "--wait-limit: -1 is not a number of milliseconds"},
      {{"--png", ""}, "--png: no file name (an empty one)"},
      {{"--png=", "x"}, "--png: no file name"},
      {{"--save-dir="}, "--save-dir: no folder name (an empty one)"},
      {{"--report="}, "--report: no file name (an empty one)"},
      {{""}, "RECORD: no file name (an empty one)"},
      {{"--report", "-"}, "--report: - does not end in .svg or .pdf (--report-format svg|pdf"},
      {{"--report", "f.png"}, "--report: f.png does not end in .svg or .pdf"},
      {{"--report-format", "pdf"}, "--report-format gives the figure's format, and there is no"},
      {{"--report", "-", "--report-format", "png"}, "--report-format: no format png (svg or pdf)"},
      {{"--report", "f.svg", "--report-format", "pdf"},
       "--report f.svg and --report-format name two formats"},
      {{"--report", "f.pdf", "--figure-width", "59.9"},
       "--figure-width: 59.9 is not a width in millimetres from 60 to 500"},
      {{"--report", "f.pdf", "--figure-width", "85mm"}, "--figure-width: 85mm is not a width"},
      {{"--report", "f.pdf", "--figure-width", "nan"}, "--figure-width: nan is not a width"},
      // A year's bound on the time itself: 9000 hours is more, and so far more that its
      // nanoseconds overflow.
      {{"--duration", "9000h"}, "--duration: 9000h is not a time from 1 ms to a year"},
      {{"--duration", "10000000000000h"}, "--duration: 10000000000000h is not a time from 1 ms to a year"},
      {{"--figure-width", "85"}, "--report-axis, --report-columns, --figure-width, --figure-height"},
      {{"--figure-height", "85"}, "--report-axis, --report-columns, --figure-width, --figure-height"},
      {{"--no-figure-title"}, "--report-axis, --report-columns, --figure-width, --figure-height"},
      {{"--report", "f.pdf", "--figure-height", "29.9"},
       "--figure-height: 29.9 is not a height in millimetres from 30 to 240"},
      {{"--report", "f.pdf", "--figure-height", "241"}, "--figure-height: 241 is not a height"},
      {{"--report", "f.pdf", "--figure-height", "90mm"}, "--figure-height: 90mm is not a height"},
      {{"--report", "f.pdf", "--figure-panels", "a,a"},
       "--figure-panels: a,a is not a list of panels a, b and c by commas, each once"},
      {{"--report", "f.pdf", "--figure-panels", "a,d"}, "--figure-panels: a,d is not a list"},
      {{"--report", "f.pdf", "--figure-panels", "a,"}, "--figure-panels: a, is not a list"},
      {{"--report", "f.pdf", "--figure-panels", ""}, "--figure-panels:  is not a list"},
      {{"--report", "f.pdf", "--report-axis", "days"},
       "--report-axis: no axis days (seconds, utc or record)"},
      {{"--report", "f.pdf", "--report-columns", "median"},
       "--report-columns: no way median to make a column (mean, largest or last)"},
      {{"--note", ""}, "--note: a note is 1 to 200 bytes of text"},
      {{"--note", "a\tb"}, "--note: a note is one line of text, without control characters"},
      {{"--records", "0"}, "--records: 0 is not a whole number of records, 1 or more"},
      {{"--png", "a", "--png", "b"}, "--png is given twice"},
      {{"--keys", "a", "--keys=b"}, "--keys is given twice"},
      {{"--scale", "2"}, "--scale enlarges the PNG, and there is no --png"},
      {{"--png", "a", "--scale", "17"}, "--scale: 17 is not a whole number from 1 to 16"},
      {{"--png", "a", "--scale", "0x2"}, "--scale: 0x2 is not"},
      {{"--wait-limit", "0"}, "--wait-limit: 0 is not a number of milliseconds"},
      {{"--wait-limit", "2147483648"}, "--wait-limit: 2147483648 is not"},
      {{"--fault", "melted"}, "--fault: no fault melted"},
      {{"--sim-signal", "sine"},
       "--sim-signal: no signal sine (bursts, drift, moving-burst or chirp)"},
      {{"--sim-seed", "4294967296"},
       "--sim-seed: 4294967296 is not a whole number from 0 to 4294967295"},
      {{"--sim-seed", "-1"}, "--sim-seed: -1 is not"},
      {{"--codes", "c.txt", "--sim-signal", "drift"},
       "--codes replaces the simulated recorder's signal, which --sim-signal would set: use one"},
      {{"--sim-seed=1", "--codes", "c.txt"},
       "--codes replaces the simulated recorder's signal, which --sim-seed"},
      {{"--keys", "<bogus>"}, "--keys: unknown key token <bogus>"},
      {{"--keys", "", "--keys-file", "k"}, "--keys and --keys-file both give the key script"},
      {{"a.rec", "stray"}, "unexpected argument stray (one record file at most)"},
      {{"--", "a.rec", "--png"}, "unexpected argument --png"},
      {{"-j", "0", "a.rec", "b.rec", "--bars-csv", "t"}, "--jobs: 0 is not a whole number"},
      {{"a.rec", "b.rec", "--bars-csv", "t", "--png", "p"}, "--png is for one record"},
      {{"a.rec", "--bars-h5", "-"}, "--bars-h5 writes a file, not standard output"},
      {{"--skip-bad", "--bars-csv", "t"}, "the tables of many records need the records"},
      {{"r.h5", "--record", "9:3", "--bars-csv", "t"}, "--record: 9:3: the first record comes"},
      {{"r.h5", "--record", "0", "--png", "p"}, "--record: 0 is not a record number, 1 or more"},
      {{"r.h5", "--record", "2:x", "--csv", "s"}, "--record: 2:x is not a range of records A:B"},
      {{"-j4", "a.rec"}, "the tables of many records are --bars-csv, --csv and --bars-h5"},
      {{"a.rec", "b.rec", "--bars-csv", "t", "--records", "2"},
       "--records is for one record, and the tables of many are asked for"},
      {{"a.rec", "b.rec", "--report", "f.pdf", "--figure-panels", "a,c"},
       "--figure-panels c is a record's 3-D chart, and the figure of many records has panels a"},
  };
  for (const auto& [args, message] : refused) {
    std::string error;
    // Goes through decide and not parse, since some of these lines may be well formed and refused
    // only when the request is worked out.
    EXPECT_FALSE(decide(args, &error)) << message;
    // The message must begin with the expected text but may go on after it, so an entry can give
    // just the part that identifies the reason.
    EXPECT_EQ(error.find(message), 0u) << "got: " << error;
  }
}

// The parser works on a copy: the caller's arguments stay in their order, and a second
// parse in the same process starts afresh.
TEST(RenderOptions, LeavesTheArgumentsAsTheyWereAndParsesAgain) {
  // The options stand after the records, the order that a parser which moves plain arguments to
  // the end would rearrange. The parser is called directly, because the parse helper takes a copy
  // and would hide such a change.
  std::vector<const char*> args = {"camview-render", "a.rec", "stray", "--png", "a"};
  const auto before = args;
  std::string error;
  EXPECT_FALSE(cli::parse_command_line(cli::kRender, 5, args.data(), &error));
  // Compares the pointers and not the text, so it holds only if the same pointers are still in the
  // same places.
  EXPECT_EQ(args, before);
  // Follows a refused line that also held --png, then parses twice. Anything remembered between
  // calls would show up as an option given twice or as an old value.
  for (int run = 0; run < 2; ++run) {
    const auto options = parse({"--png", "b"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->png, "b");
  }
}

// Each program's --help lists the options that program takes, and no other, in lines that
// fit a terminal; the exit statuses follow, each once.
TEST(Usage, EachProgramListsItsOwnOptionsAndStatuses) {
  // Entries in options include the value's placeholder as the help prints it. Entries in not_taken
  // are searched for anywhere in the text, so --keys there also rules out --keys-file, and
  // --report rules out every option beginning with it.
  const struct {
    cli::Program program;
    const char* name;
    std::vector<std::string> options, not_taken;
    std::vector<std::string> statuses;
  } programs[] = {
      {cli::kCamview,
       "camview",
       {"--save-dir DIR", "--keep-records DIR", "--sim-signal NAME", "--sim-seed N", "-h, --help",
        "--records N", "--duration T", "--follow"},
       {"--png", "--fault", "--listen"},
       {"0", "1", "2", "3", "7"}},
      {cli::kCamviewHw,
       "camview-hw",
       {"--save-dir DIR", "--version"},
       {"--keys", "--report", "--sim-signal", "--sim-seed"},
       {"0", "1", "2", "3", "4", "5"}},
      {cli::kRender,
       "camview-render",
       {"--keys STRING", "--report-format svg|pdf", "--fault NAME", "--records N", "--duration T",
        "--save-dir DIR"},
       {"--follow"},
       {"0", "2", "3", "6", "7"}},
      {cli::kCrated,
       "camview-crated",
       {"--listen [ADDR:]PORT", "--card", "--tls-cert FILE", "--token-file FILE",
        "--sim-seed N", "--fault NAME", "--port-log FILE"},
       {"RECORD", "--save-dir", "--keys", "--wait-limit"},
       {"0", "2", "4", "5", "8"}},
  };
  for (const auto& program : programs) {
    const std::string text = cli::usage(program.program, program.name);
    const char* form = program.program == cli::kCrated ? " [OPTION]...\n" : " [OPTION]... [RECORD]\n";
    // A search allowed to start only at position 0, which makes this a test of how the text
    // begins.
    EXPECT_EQ(text.rfind("Usage: " + std::string(program.name) + form, 0), 0u);
    for (const std::string& option : program.options) {
      // The line break, two spaces and trailing space tie the match to an option's own line, so a
      // mention inside another option's description does not count.
      EXPECT_NE(text.find("\n  " + option + " "), std::string::npos) << program.name << option;
    }
    for (const std::string& option : program.not_taken) {
      EXPECT_EQ(text.find(option), std::string::npos) << program.name << option;
    }
    std::istringstream lines(text);
    std::vector<std::string> statuses;
    bool in_statuses = false;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79u) << program.name << ": " << line;
      // Relies on the layout of the help: a status stands in the third column, and a continued
      // description is indented further and skipped. Just one character is kept, so a status of
      // two digits would be cut to its first.
      if (in_statuses && line.size() > 3 && line[2] != ' ') statuses.push_back(line.substr(2, 1));
      // Set after the check above, so that the heading is not taken for a status; the other way
      // round, Exit status: would add an i to the list. Nothing resets the flag, so the statuses
      // have to be the last section of the help.
      in_statuses = in_statuses || line == "Exit status:";
    }
    // Compares whole lists, so a status that is missing, repeated or out of order fails as well.
    EXPECT_EQ(statuses, program.statuses) << program.name;
  }
}

// A window program takes none of the render tool's options.
TEST(Usage, AWindowProgramRefusesTheRenderToolsOptions) {
  // Carries its own program name and calls the parser directly, because the parse helper always
  // asks as the render tool.
  std::vector<const char*> args = {"camview", "--png", "a.png"};
  std::string error;
  EXPECT_FALSE(cli::parse_command_line(cli::kCamview, 3, args.data(), &error));
  // An option that belongs to another program gets the same message as one that exists nowhere.
  EXPECT_EQ(error, "unknown option --png");
}

}  // namespace
