#include "headless/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/key_script.h"

namespace {

using headless::parse_key_script;
using headless::parse_render_options;
using headless::RenderOptions;

std::optional<RenderOptions> parse(std::vector<const char*> args, std::string* error) {
  args.insert(args.begin(), "camview-render");
  return parse_render_options(static_cast<int>(args.size()), args.data(), error);
}

TEST(KeyScript, EachTokenIsExactlyOneDocumentedForm) {
  const std::string e{'\0'};
  const struct {
    const char* script;
    std::string bytes;
  } accepted[] = {
      {"xq", "xq"},
      {"<up><DOWN><Left><right>", e + "H" + e + "P" + e + "K" + e + "M"},
      {"<f1><F10>", e + "\x3b" + e + "\x44"},
      {"<esc><enter>", "\x1b\r"},
      {"<0x00><0xfF><0x7e>", e + "\xff~"},
      {"<lt><LT>up>", "<<up>"},
      {"a>b", "a>b"},
      {"", ""},
  };
  for (const auto& [script, bytes] : accepted) {
    std::string error;
    const auto keys = parse_key_script(script, &error);
    ASSERT_TRUE(keys) << script << ": " << error;
    EXPECT_EQ(*keys, bytes) << script;
  }
  for (const char* script :
       {"<0x-1>", "<0x+1>", "<0x1>", "<0x123>", "<0x4g>", "< 0x41>", "<up", "x<", "<bogus>",
        "<f01>", "<f0>", "<f11>", "<f+1>", "<>", "<<up>", "<escape>"}) {
    std::string error;
    EXPECT_FALSE(parse_key_script(script, &error)) << script;
    EXPECT_NE(error.find("<lt>"), std::string::npos) << error;
  }
}

TEST(KeyScript, AMessageShowsABadTokenCutShortAndEscaped) {
  std::string error;
  EXPECT_FALSE(parse_key_script("<\x01" + std::string(1000, 'a') + ">", &error));
  EXPECT_NE(error.find("<\\x01aaa"), std::string::npos) << error;
  EXPECT_LT(error.size(), 200u);
}

TEST(RenderOptions, ValuesAndTheirSpellings) {
  std::string error;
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
          "--",
      },
      &error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->keys, std::string("r\0H", 3));
  EXPECT_EQ(options->png, "p.png");
  EXPECT_EQ(options->scale, 3);
  EXPECT_EQ(options->svg, "-");
  EXPECT_EQ(options->faults, (std::vector<std::string>{"no-lam", "no-ready"}));
  EXPECT_EQ(options->wait_limit_ms, 1);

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
  EXPECT_EQ(options->record, "a.rec");
  EXPECT_EQ(options->more_records, (std::vector<std::string>{"b.rec", "c.rec"}));
  EXPECT_EQ(options->jobs, 3);
  EXPECT_TRUE(options->skip_bad);
  EXPECT_TRUE(headless::tables_a_run(*options));
  EXPECT_EQ(parse({"-j", "2", "a.rec", "--csv", "s"}, &error)->jobs, 2);
  // One record and today's outputs: its picture and its own tables, as ever.
  EXPECT_FALSE(headless::tables_a_run(*parse({"a.rec", "--bars-csv", "t"}, &error)));
}

TEST(RenderOptions, BadLinesAreRefusedWithTheirReason) {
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
      {{"--png", ""}, "--png: no file name"},
      {{"--png=", "x"}, "--png: no file name"},
      {{"--png", "a", "--png", "b"}, "--png is given twice"},
      {{"--keys", "a", "--keys=b"}, "--keys is given twice"},
      {{"--scale", "2"}, "--scale enlarges the PNG, and there is no --png"},
      {{"--png", "a", "--scale", "17"}, "--scale: 17 is not a whole number from 1 to 16"},
      {{"--png", "a", "--scale", "0x2"}, "--scale: 0x2 is not"},
      {{"--wait-limit", "0"}, "--wait-limit: 0 is not a number of milliseconds"},
      {{"--wait-limit", "2147483648"}, "--wait-limit: 2147483648 is not"},
      {{"--fault", "melted"}, "--fault: no fault melted"},
      {{"--keys", "<bogus>"}, "--keys: unknown key token <bogus>"},
      {{"--keys", "", "--keys-file", "k"}, "--keys and --keys-file both give the key script"},
      {{"a.rec", "stray"}, "unexpected argument stray (one record file at most)"},
      {{"--", "a.rec", "--png"}, "unexpected argument --png"},
      {{"-j", "0", "a.rec", "b.rec", "--bars-csv", "t"}, "--jobs: 0 is not a whole number"},
      {{"a.rec", "b.rec", "--bars-csv", "t", "--png", "p"}, "--png is for one record"},
      {{"a.rec", "--bars-h5", "-"}, "--bars-h5 writes a file, not standard output"},
      {{"--skip-bad", "--bars-csv", "t"}, "the tables of many records need the records"},
      {{"-j4", "a.rec"}, "the tables of many records are --bars-csv, --csv and --bars-h5"},
  };
  for (const auto& [args, message] : refused) {
    std::string error;
    EXPECT_FALSE(parse(args, &error)) << message;
    EXPECT_EQ(error.find(message), 0u) << "got: " << error;
  }
}

// The parser works on a copy: the caller's arguments stay in their order, and a second
// parse in the same process starts afresh.
TEST(RenderOptions, LeavesTheArgumentsAsTheyWereAndParsesAgain) {
  std::vector<const char*> args = {"camview-render", "a.rec", "stray", "--png", "a"};
  const auto before = args;
  std::string error;
  EXPECT_FALSE(parse_render_options(5, args.data(), &error));
  EXPECT_EQ(args, before);
  for (int run = 0; run < 2; ++run) {
    const auto options = parse({"--png", "b"}, &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->png, "b");
  }
}

}  // namespace
