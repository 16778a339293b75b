// A screen call before any screen is selected: a wiring mistake that must not pass unseen.
// Its own program, so that no other test has selected a screen before it.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "screen/graphics.h"
#include "screen/screen_state.h"

namespace {

// The screen the tests here draw on, as one session of the program would.
ScreenState& screen_state() {
  static ScreenState state;
  return state;
}
ScreenState& s = screen_state();

void expect_refused(const std::function<void()>& call, const std::string& name) {
  try {
    call();
    ADD_FAILURE() << name << " did not throw";
  } catch (const std::logic_error& error) {
    EXPECT_EQ(error.what(), "no screen selected: " + name);
  }
}

TEST(NoScreenSelected, EveryScreenCallThrowsAndNamesItself) {
  int16_t driver = 0, mode = 0;
  expect_refused([&] { initgraph(s, &driver, &mode, ""); }, "initgraph");
  expect_refused([] { grapherrormsg(s, 1); }, "grapherrormsg");
  expect_refused([] { closegraph(s); }, "closegraph");
  expect_refused([] { cleardevice(s); }, "cleardevice");
  expect_refused([] { setcolor(s, WHITE); }, "setcolor");
  expect_refused([] { line(s, 0, 0, 1, 1); }, "line");
  const ScreenPoint points[2] = {{0, 0}, {1, 1}};
  expect_refused([&] { lines_through(s, points, 2); }, "lines_through");
  expect_refused([&] { lines_between(s, points, 1); }, "lines_between");
  expect_refused([] { outtextxy(s, 0, 0, "x"); }, "outtextxy");
  expect_refused([] { getmaxx(s); }, "getmaxx");
  expect_refused([] { getmaxy(s); }, "getmaxy");
  expect_refused([] { kbhit(s); }, "kbhit");
  expect_refused([] { getch(s); }, "getch");
  expect_refused([] { take_escape(s); }, "take_escape");
  expect_refused([] { wait_notice(s, "waiting"); }, "wait_notice");
}

// Console text is the one way left to say what went wrong, with or without a screen.
TEST(NoScreenSelected, ConsoleTextStillGoesToStandardOutput) {
  testing::internal::CaptureStdout();
  console_write(s, "\nWrong limits!");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nWrong limits!");
}

}  // namespace
