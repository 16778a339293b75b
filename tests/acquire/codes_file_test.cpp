// Reading a record of codes from a file: exactly 4096 whole numbers 0 to 65535, and a
// message naming the line for anything else.

#include "sim_crate/codes_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// `count` codes 0, 1, 2, ... written ten to a line.
std::string codes_text(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
  return text;
}

bool parse(const std::string& text, std::vector<uint16_t>* codes, std::string* error) {
  std::istringstream in(text);
  return sim::parse_codes(in, codes, error);
}

TEST(ParseCodes, TakesAnyWhitespaceAndTheWholeSixteenBitRange) {
  // Three codes by hand and 4093 generated ones make exactly 4096, so the last is 4092. The
  // leading zeros of 0007 must not make it octal or an error, and \r counts as whitespace.
  std::string text = "\n  0007\t65535\r\n\n0 \r\n" + codes_text(4093) + "\n\n";
  std::vector<uint16_t> codes;
  std::string error;
  ASSERT_TRUE(parse(text, &codes, &error)) << error;
  ASSERT_EQ(codes.size(), 4096u);
  EXPECT_EQ(codes[0], 7);
  EXPECT_EQ(codes[1], 65535);
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(codes[4095], 4092);
}

TEST(ParseCodes, RefusesAnythingElseNamingTheLine) {
  // Both ends of the length are tried: one code short, one too many, and a full record followed by
  // a stray word, which must still be refused.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"1 2\n3\nabc\n", "line 3: \"abc\" is not a code (a whole number 0 to 65535)"},
      {"-1", "line 1: \"-1\" is not a code (a whole number 0 to 65535)"},
      {"+1", "line 1: \"+1\" is not a code (a whole number 0 to 65535)"},
      {"1\n1.5", "line 2: \"1.5\" is not a code (a whole number 0 to 65535)"},
      {"0x10", "line 1: \"0x10\" is not a code (a whole number 0 to 65535)"},
      {"12,13", "line 1: \"12,13\" is not a code (a whole number 0 to 65535)"},
      {"7\n65536", "line 2: 65536 is out of range (codes are 0 to 65535)"},
      {"99999999999999999999999",
       "line 1: 99999999999999999999999 is out of range (codes are 0 to 65535)"},
      {codes_text(4095), "line 410: the file ends after 4095 codes; a record has 4096"},
      {codes_text(4097), "line 410: more than 4096 codes"},
      {"", "line 1: the file ends after 0 codes; a record has 4096"},
      {codes_text(4096) + "x", "line 410: \"x\" is not a code (a whole number 0 to 65535)"},
  };
  for (const auto& c : cases) {
    // The 42 is a marker: a refused file must leave the caller's codes as they were, not cleared
    // or partly filled.
    std::vector<uint16_t> codes = {42};
    std::string error;
    EXPECT_FALSE(parse(c.text, &codes, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(codes, std::vector<uint16_t>{42});
  }
}

}  // namespace
