#include "sdl_window/window_title.h"

#include <gtest/gtest.h>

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

}  // namespace
