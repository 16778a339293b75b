// The waveform trace is kept between redraws while the record and the view stay the same:
// a change of either shows in the very next chart, and a picture drawn from what was kept
// is the picture drawn call by call.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "chart/redraw.h"
#include "app/test_signal.h"
#include "program_run.h"
#include "raster/framebuffer.h"
#include "screen/graphics.h"
#include "view/projection.h"

namespace {

using namespace std::string_literals;
using Pixels = std::vector<uint8_t>;

Pixels picture_now() {
  const raster::Framebuffer& picture = screen_picture();
  return Pixels(picture.data(), picture.data() + raster::kWidth * raster::kHeight);
}

// The program with no recorder in the way, so the trace's lines reach the picture in one
// call and may be set from the pixels kept.
Pixels plain_run(const std::string& keys) {
  headless::HeadlessScreen screen(keys);
  ReadyPort port;
  reset_program_state();
  use_screen(screen);
  use_port_io(port);
  try {
    camview_main();
  } catch (const headless::KeysRunOut&) {
  }
  return picture_now();
}

// The trace's lines for the record and the view as they stand, every point projected alone.
std::vector<std::string> fresh_trace() {
  float U_max = 0.0f;
  for (int16_t i = 0; i < N_max; ++i) {
    if (U_max < std::fabs(U[i])) U_max = std::fabs(U[i]);
  }
  std::vector<ScreenPoint> points;
  for (int16_t i = 0; i < N_max; ++i) {
    const int16_t z =
        U_max == 0.0f ? 0
                      : static_cast<int16_t>(static_cast<long double>(z_max) * U[i] / U_max / 2.0L);
    points.push_back(project(static_cast<float>(x_max * i / N_max), 0, z + z_max / 2));
  }
  std::vector<std::string> lines;
  for (int16_t i = 1; i < N_max; ++i) {
    lines.push_back("line " + std::to_string(points[i - 1].x) + " " +
                    std::to_string(points[i - 1].y) + " " + std::to_string(points[i].x) + " " +
                    std::to_string(points[i].y));
  }
  return lines;
}

struct Script {
  const char* name;
  std::string keys;
};

void PrintTo(const Script& script, std::ostream* out) {
  *out << script.name;
}

class KeptTrace : public testing::TestWithParam<Script> {};

// Each script ends on a chart drawn after the record, the view or the scale changed, with
// earlier charts of other records and views kept before it.
TEST_P(KeptTrace, ChartAfterAChangeIsTheFreshOne) {
  const std::string& keys = GetParam().keys;
  const Pixels plain = plain_run(keys);
  ProgramRun traced(keys);
  // Through the recorder every line is drawn on its own.
  EXPECT_EQ(picture_now(), plain);
  const std::vector<std::string> lines = traced.trace_lines();
  ASSERT_GE(lines.size(), static_cast<size_t>(N_max - 1));
  const std::vector<std::string> trace(lines.end() - (N_max - 1), lines.end());
  EXPECT_EQ(trace, fresh_trace());
}

INSTANTIATE_TEST_SUITE_P(Scripts, KeptTrace,
                         testing::Values(Script{"ScaleKeys", "\0H\0H\0P"s}, Script{"Plot", "pp"s},
                                         Script{"RotationThenPlot", "\0Hx\0Kp\0H"s},
                                         Script{"RotationBackAndForth", "y\0M\0Kp\0P"s},
                                         Script{"PanThenPlot", "\0Hm\0M\0Pp"s},
                                         Script{"PanThenScale", "m\0Hp\0H"s},
                                         Script{"EveryChange", "\0Hx\0Kp\0Hm\0Kp\0Pz\0Mp\0H"s}),
                         [](const testing::TestParamInfo<Script>& info) {
                           return info.param.name;
                         });

// A new record, as a readout leaves it: redrawn plainly after the chart of the old one, the
// picture and the trace are those drawn call by call.
TEST(KeptTrace, NewRecordShowsAtOnce) {
  headless::HeadlessScreen screen;
  reset_program_state();
  use_screen(screen);
  int16_t driver = 0, mode = 0;
  initgraph(&driver, &mode, "");
  fill_test_signal();
  redraw();
  const Pixels old_record = picture_now();
  const auto check = [&](const char* what) {
    redraw();
    const Pixels plain = picture_now();
    EXPECT_NE(plain, old_record) << what;
    headless::DrawingTrace calls(picture_drawing());
    use_drawing(calls);
    redraw();
    use_drawing(picture_drawing());
    EXPECT_EQ(picture_now(), plain) << what;
    std::vector<std::string> lines;
    std::istringstream in(calls.text());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), static_cast<size_t>(N_max - 1));
    EXPECT_EQ(std::vector<std::string>(lines.end() - (N_max - 1), lines.end()), fresh_trace())
        << what;
  };
  U[100] = U[100] / 2;  // one sample, one point of the trace
  check("one sample");
  for (int16_t i = 0; i < N_max; ++i) U[i] = 0.0f;  // what a rejected readout leaves
  check("all zero");
}

// A view the chart went back to after another one: the same picture as at first.
TEST(KeptTrace, ViewLeftAndComeBackTo) {
  const Pixels first = plain_run("\0H"s);
  const Pixels elsewhere = plain_run("m\0Mp\0H"s);
  EXPECT_NE(elsewhere, first);
  EXPECT_EQ(plain_run("\0H"s), first);
}

}  // namespace
