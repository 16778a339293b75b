// The record arrays' bounds and the formatted text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "program_run.h"
#include "screen/gprintf.h"
#include "state/numeric.h"
#include "state/state.h"
#include "state/vect.h"
#include "tests/core/test_state.h"

namespace {

// Every index from 0 to the last is an element of its own, zero until it is written: here
// on storage a freed block left dirty, which a VECT that did not zero its elements would show.
TEST(Vect, EveryIndexInsideIsItsOwnElementAndStartsAtZero) {
  float* dirty = new float[7];
  for (int i = 0; i < 7; ++i) static_cast<volatile float*>(dirty)[i] = 9.5f;
  delete[] dirty;
  VECT<float> v(7);
  for (int16_t i = 0; i < 7; ++i) EXPECT_EQ(v[i], 0.0f) << i;
  for (int16_t i = 0; i < 7; ++i) v[i] = i + 0.5f;
  for (int16_t i = 0; i < 7; ++i) EXPECT_EQ(v[i], i + 0.5f) << i;

  // The record's two arrays: N_max elements each, apart, the codes 16 bits wide.
  for (int16_t i = 0; i < N_max; ++i) {
    s.datas[i] = static_cast<uint16_t>(i * 16 + 15);
    s.U[i] = -0.25f * i;
  }
  for (int16_t i = 0; i < N_max; ++i) {
    ASSERT_EQ(s.datas[i], i * 16 + 15) << i;
    ASSERT_EQ(s.U[i], -0.25f * i) << i;
  }
  EXPECT_EQ(s.datas[N_max - 1], 65535);
}

TEST(VectDeathTest, OutsideTheBoundsEndsTheProgram) {
  const char* expected =
      "Assertion failed: \\(i>=0 && i<size\\), file KORVUN, line 22\n"
      "Abnormal program termination\r\n";
  EXPECT_EXIT(s.U[-1], testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(s.U[4096 - 1 + 1 - 4096 + N_max], testing::ExitedWithCode(3), expected);
  EXPECT_EXIT(s.datas[N_max], testing::ExitedWithCode(3), expected);
}

struct OutsideForTest {};

TEST(Vect, AHandlerThatThrowsEndsTheCallInsteadOfTheProgram) {
  set_vect_bounds_handler([] { throw OutsideForTest{}; });
  EXPECT_THROW(s.U[N_max], OutsideForTest);
  EXPECT_THROW(s.datas[-1], OutsideForTest);
  set_vect_bounds_handler(nullptr);
  EXPECT_EXIT(s.U[-1], testing::ExitedWithCode(3), "Abnormal program termination");
}

TEST(Gprintf, DrawsTheTextAndCountsIt) {
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  headless::DrawingTrace trace(picture_drawing(s));
  use_drawing(s, trace);
  EXPECT_EQ(gprintf(s, 20, 40, "You can also change the bar hight"), 33);
  EXPECT_EQ(gprintf(s, 1, 2, "%d-%s", 7, "x"), 3);
  EXPECT_EQ(trace.text(), "text 20 40 You can also change the bar hight\ntext 1 2 7-x\n");
}

TEST(Gprintf, LongTextIsCut) {
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  headless::DrawingTrace trace(picture_drawing(s));
  use_drawing(s, trace);
  const std::string long_text(300, 'a');
  EXPECT_EQ(gprintf(s, 0, 0, "%s", long_text.c_str()), 139);
  EXPECT_EQ(trace.text(), "text 0 0 " + std::string(139, 'a') + "\n");
}

}  // namespace

namespace {

// Going through double would turn the value just below 350 into 350 and lose the expected 349.
// Values beyond either end stop at 32767 or -32768, and NaN gives 0.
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
