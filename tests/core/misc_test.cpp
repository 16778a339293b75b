// The record arrays' bounds and the formatted text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "state/numeric.h"
#include "state/state.h"
#include "program_run.h"
#include "screen/gprintf.h"

namespace {

TEST(Vect, InsideTheBoundsWorks) {
  U[0] = 1.5f;
  U[4095] = -2.5f;
  EXPECT_EQ(U[0], 1.5f);
  EXPECT_EQ(U[4095], -2.5f);
  datas[4095] = 65535;
  EXPECT_EQ(datas[4095], 65535);
}

TEST(VectDeathTest, OutsideTheBoundsEndsTheProgram) {
  const char* expected =
      "Assertion failed: \\(i>=0 && i<size\\), file KORVUN, line 22\n"
      "Abnormal program termination\r\n";
  EXPECT_EXIT(U[-1], testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(U[4096 - 1 + 1 - 4096 + N_max], testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(datas[N_max], testing::ExitedWithCode(3), expected);
}

struct OutsideForTest {};

TEST(Vect, AHandlerThatThrowsEndsTheCallInsteadOfTheProgram) {
  set_vect_bounds_handler([] { throw OutsideForTest{}; });
  EXPECT_THROW(U[N_max], OutsideForTest);
  EXPECT_THROW(datas[-1], OutsideForTest);
  set_vect_bounds_handler(nullptr);
  EXPECT_EXIT(U[-1], testing::ExitedWithCode(3), "Abnormal program termination");
}

TEST(Gprintf, DrawsTheTextAndCountsIt) {
  headless::HeadlessScreen screen;
  use_screen(screen);
  headless::DrawingTrace trace(picture_drawing());
  use_drawing(trace);
  EXPECT_EQ(gprintf(20, 40, "You can also change the bar hight"), 33);
  EXPECT_EQ(gprintf(1, 2, "%d-%s", 7, "x"), 3);
  EXPECT_EQ(trace.text(), "text 20 40 You can also change the bar hight\ntext 1 2 7-x\n");
}

TEST(Gprintf, LongTextIsCut) {
  headless::HeadlessScreen screen;
  use_screen(screen);
  headless::DrawingTrace trace(picture_drawing());
  use_drawing(trace);
  const std::string long_text(300, 'a');
  EXPECT_EQ(gprintf(0, 0, "%s", long_text.c_str()), 139);
  EXPECT_EQ(trace.text(), "text 0 0 " + std::string(139, 'a') + "\n");
}

}  // namespace

namespace {

TEST(Trunc16, TowardZeroAndClamped) {
  const long double below_350 = std::nextafter(350.0L, 0.0L);  // rounds to 350 as a double
  const struct {
    long double value;
    int16_t expected;
  } cases[] = {{398.65L, 398},    {-0.7L, 0},      {below_350, 349},    {-below_350, -349},
               {350.0L, 350},     {-350.0L, -350}, {0.0L, 0},           {1e-4000L, 0},
               {32767.5L, 32767}, {1e30L, 32767},  {-32768.5L, -32768}, {-1e30L, -32768},
               {std::nanl(""), 0}};
  for (const auto& c : cases)
    EXPECT_EQ(trunc16(c.value), c.expected) << static_cast<double>(c.value);
}

}  // namespace
