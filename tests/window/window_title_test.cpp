#include "sdl_window/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sdl_window::one_line;
using sdl_window::window_title;

TEST(WindowTitleTest, ConsoleTextBecomesOneLine) {
  EXPECT_EQ(one_line("\nWrong limits!"), "Wrong limits!");
  EXPECT_EQ(one_line("\n\r\nNo answer\nfrom  the\tcrate\n"), "No answer from the crate");
  EXPECT_EQ(one_line("\n\n"), "");
  EXPECT_EQ(one_line(""), "");
}

TEST(WindowTitleTest, ShowsEachPartThatIsThere) {
  EXPECT_EQ(window_title("", ""), "camview");
  EXPECT_EQ(window_title("Wrong limits!", ""), "camview - Wrong limits!");
  EXPECT_EQ(window_title("", "waiting for the trigger"), "camview - waiting for the trigger");
  EXPECT_EQ(window_title("Wrong limits!", "waiting"), "camview - Wrong limits! - waiting");
}

// A folder's name that is not UTF-8 costs the title nothing but its bad bytes, shown as \xNN;
// good UTF-8 of every length stays as it is.
TEST(WindowTitleTest, KeepsItsTextWhenANameIsNotUtf8) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"Saved /tmp/Messdaten-\xc3\xbc/a.rec", "Saved /tmp/Messdaten-\xc3\xbc/a.rec"},
      {"Saved /tmp/\xff\xfe/a.rec", "Saved /tmp/\\xff\\xfe/a.rec"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},            // a sequence cut short
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},  // '/' spelled in two bytes
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"\xe2\x82\xac \xf0\x9f\x93\x88", "\xe2\x82\xac \xf0\x9f\x93\x88"},  // the euro, a chart
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_title(c.text, ""), "camview - " + c.shown) << c.text;
  }
}

}  // namespace
