// How each key loop answers its keys, seen through the drawing trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_run.h"
#include "state/key_mode.h"
#include "state/state.h"
#include "tests/core/test_state.h"

namespace {

using Lines = std::vector<std::string>;

const Lines& start_up_trace() {
  static const Lines lines = ProgramRun("").trace_lines();
  return lines;
}

// What the keys drew after the start-up picture.
Lines after_start_up(const ProgramRun& run) {
  const Lines all = run.trace_lines();
  const Lines& start = start_up_trace();
  EXPECT_TRUE(std::equal(start.begin(), start.end(), all.begin()));
  return Lines(all.begin() + static_cast<long>(start.size()), all.end());
}

long count(const Lines& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// The chart alone, as "p" draws it over the picture: the start-up trace from its fourth
// white (banner, frame banner, frame letters, full-record bar).
Lines chart_trace() {
  const Lines& start = start_up_trace();
  auto chart = start.begin();
  for (int whites = 0; whites < 4; ++whites)
    chart = std::find(whites == 0 ? chart : chart + 1, start.end(), "color 15");
  EXPECT_NE(chart, start.end());
  return Lines(chart, start.end());
}

std::string keys(const char* bytes, size_t n) {
  return std::string(bytes, n);
}

TEST(CommandLoop, KeysThatDoNothing) {
  // Without a run open, the run's keys (a number and Enter, - and +, f) do nothing too.
  const std::string idle[] = {keys("\0K\0M", 4), "QRXYZh1 ", "12\r-+f\b",
                              keys("\0;\0<\0=\0>\0?\0@\0A\0B\0C\0D", 20)};
  for (const auto& k : idle) {
    ProgramRun run(k);
    EXPECT_TRUE(after_start_up(run).empty()) << k;
  }
}

TEST(CommandLoop, ViewKeyPutsTheStartViewBackAndKeepsTheScale) {
  ProgramRun fresh("");
  const std::vector<float> start(std::begin(s.ksi), std::end(s.ksi));
  const std::vector<float> start_eta(std::begin(s.eta), std::end(s.eta));
  // Turned about two axes, moved, the scale doubled: "v" redraws as the scale keys do, from
  // the view start-up has.
  ProgramRun turned(keys("x\0K\0Kz\0Mm\0H\0Mp\0Hv", 18));
  EXPECT_EQ(std::vector<float>(std::begin(s.ksi), std::end(s.ksi)), start);
  EXPECT_EQ(std::vector<float>(std::begin(s.eta), std::end(s.eta)), start_eta);
  EXPECT_EQ(s.x_center, 350);
  EXPECT_EQ(s.y_center, 280);
  EXPECT_EQ(s.E_masshtab, 1200.0f);
  const Lines turned_lines = turned.trace_lines();
  const Lines scaled = ProgramRun(keys("\0H", 2)).trace_lines();
  const auto last_clear = [](const Lines& lines) {
    return Lines(std::find(lines.rbegin(), lines.rend(), "clear").base() - 1, lines.end());
  };
  EXPECT_EQ(last_clear(turned_lines), last_clear(scaled));
}

TEST(KeyMode, EachLoopNamesItselfAsItTakesOver) {
  const struct {
    std::string keys;
    KeyMode mode;
  } cases[] = {
      {"", KeyMode::kCommandLoop},   {"x", KeyMode::kRotateX},      {"xy", KeyMode::kRotateY},
      {"mz", KeyMode::kRotateZ},     {"xm", KeyMode::kPanning},     {"mxm", KeyMode::kPanning},
      {"xe", KeyMode::kCommandLoop}, {"mp", KeyMode::kCommandLoop},
  };
  for (const auto& c : cases) {
    ProgramRun run(c.keys);
    EXPECT_EQ(s.key_mode, c.mode) << c.keys;
  }
  EXPECT_STREQ(key_mode_name(KeyMode::kRotateY), "rotation about Y");
}

TEST(CommandLoop, QuitFirstClosesAfterOnePicture) {
  ProgramRun run("q");
  EXPECT_TRUE(run.quit);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(after_start_up(run), Lines{"close"});
  EXPECT_EQ(count(run.trace_lines(), "clear"), 0);
}

TEST(CommandLoop, ScaleKeysRedrawEverything) {
  ProgramRun run(keys("\0H", 2));
  const Lines drawn = after_start_up(run);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "clear");
  EXPECT_EQ(count(drawn, "clear"), 1);
  EXPECT_EQ(count(drawn, "text 150 10 !!!! Zelmorin Course Work !!!!"), 1);
}

TEST(CommandLoop, PlotDrawsTheChartOverItself) {
  ProgramRun run("p");
  EXPECT_EQ(after_start_up(run), chart_trace());
}

TEST(Rotation, EnteringClearsAndMarksTheAxis) {
  ProgramRun run("x");
  const Lines drawn = after_start_up(run);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "clear");
  // The marks: X in white, Y and Z blanked in black.
  const Lines tail(drawn.end() - 10, drawn.end());
  EXPECT_EQ(tail[0], "color 15");
  EXPECT_EQ(tail[3], "color 0");
  EXPECT_EQ(tail[6], "color 0");
}

TEST(Rotation, EveryByteRedrawsOnce) {
  const struct {
    std::string keys;
    long clears;
  } cases[] = {{"x", 1}, {keys("x\0K", 3), 3}, {"xHPr", 4}, {"xx", 2}, {"xyz", 3}, {"xq", 1}};
  for (const auto& c : cases) {
    ProgramRun run(c.keys);
    EXPECT_EQ(count(after_start_up(run), "clear"), c.clears) << c.keys;
  }
}

TEST(Rotation, PresentAxisKeyLeavesBasisAlone) {
  ProgramRun plain("x");
  const float before[3] = {s.ksi[0], s.ksi[1], s.ksi[2]};
  ProgramRun again("xxx");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.ksi[i], before[i]);
}

TEST(Rotation, ExitKeys) {
  ProgramRun quit("xq");
  EXPECT_TRUE(quit.quit);
  ProgramRun to_pan(keys("xm\0M", 4));  // "m" leads straight into panning
  EXPECT_EQ(s.x_center, 355);
  ProgramRun back("xe");  // to the command loop, nothing drawn
  EXPECT_EQ(back.trace_lines(), ProgramRun("x").trace_lines());
  ProgramRun plot("xp");  // the chart over the frame
  const Lines drawn = after_start_up(plot);
  const Lines chart = chart_trace();
  ASSERT_GE(drawn.size(), chart.size());
  EXPECT_TRUE(
      std::equal(chart.begin(), chart.end(), drawn.end() - static_cast<long>(chart.size())));
}

TEST(Panning, ArrowsMoveTheOrigin) {
  ProgramRun run(keys("m\0M\0M\0M\0H", 9));
  EXPECT_EQ(s.x_center, 365);
  EXPECT_EQ(s.y_center, 275);
  EXPECT_EQ(count(after_start_up(run), "clear"), 8);
}

TEST(Panning, EntryDrawsNothingAndOtherKeysRedraw) {
  ProgramRun entry("m");
  EXPECT_TRUE(after_start_up(entry).empty());
  ProgramRun redraws("mm1");
  EXPECT_EQ(count(after_start_up(redraws), "clear"), 2);
  ProgramRun leave("me");
  EXPECT_TRUE(after_start_up(leave).empty());
}

TEST(Panning, RotationInsidePanning) {
  ProgramRun back(keys("mxm\0M", 5));  // rotation, back to panning, then a move
  EXPECT_EQ(s.x_center, 355);
  ProgramRun plot("mxp");  // ends both modes; the chart over the frame
  EXPECT_EQ(after_start_up(plot).back(), chart_trace().back());
  EXPECT_FALSE(plot.quit);
}

TEST(Panning, RefusesToLeaveTheSixteenBitRange) {
  std::string rights = "m";
  for (int i = 0; i < 6600; ++i) rights += keys("\0M", 2);
  ProgramRun run(rights);
  EXPECT_EQ(s.x_center, 32765);  // 350 + 5 * 6483; the next step would wrap round
}

}  // namespace
