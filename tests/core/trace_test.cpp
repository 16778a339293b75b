// The start-up picture, call by call.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using Lines = std::vector<std::string>;

TEST(StartUpTrace, BannerThenFrame) {
  const Lines lines = ProgramRun("").trace_lines();
  const Lines expected = {
      "color 15",
      "text 150 10 !!!! Zelmorin Course Work !!!!",
      "color 15",
      "text 150 10 !!!! Zelmorin Course Work !!!!",
      "color 11",
      "text 20 20 Press \"x\" or \"y\" or \"z\" and then rotate the figure with keys \"->\" and "
      "\"<-\".",
      "text 20 30 Press \"m\" and then move the figure with keys \"->\", \"<-\", \"up\", \"down\".",
      "text 20 469 \"p\":plot equation, \"q\":exit.",
      "text 20 40 You can also change the bar hight",
      "text 20 50 with keys \"up\" and \"down\".",
      "text 509 469 \"r\":read data",
      "color 12",
      "line 350 280 95 398",
      "line 350 280 579 332",
      "line 350 280 328 73",
  };
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  // Nothing is cleared before the first picture, and the screen is not closed.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "clear"), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "close"), 0);
}

TEST(StartUpTrace, ColoursOfTheChart) {
  const Lines lines = ProgramRun("").trace_lines();
  // 64 bars of 12 lines, the time axis and 4095 trace lines, after the frame's 25 segments.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("line "); }),
            25 + 64 * 12 + 3 + 4095);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "color 8"), 64);
  // Row 4 (k = 8) keeps its cyan; row 3 (k = 4) selects cyan twice.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "color 3"), 1 + 4 * 2 + 8 + 16 + 32 + 1 + 2);
  EXPECT_EQ(lines.back(), "line 85 304 85 299");
}

TEST(StartUpTrace, WaveformPoints) {
  const Lines lines = ProgramRun("").trace_lines();
  const auto yellow = std::find(lines.begin(), lines.end(), "color 14");
  ASSERT_NE(yellow, lines.end());
  ASSERT_EQ(lines.end() - yellow, 4096);
  // Sample 0 at (0, 0, 110), on the time axis, projected through the start-up view.
  EXPECT_TRUE(yellow[1].starts_with("line 339 176 ")) << yellow[1];
}

}  // namespace
