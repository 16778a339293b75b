// The waveform trace is kept between redraws while the record and the view stay the same:
// a change of either shows in the very next chart, and a picture drawn from what was kept
// is the picture drawn call by call.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "app/test_signal.h"
#include "chart/redraw.h"
#include "plain_trace.h"
#include "program_run.h"
#include "raster/framebuffer.h"
#include "screen/graphics.h"
#include "tests/core/test_state.h"
#include "view/projection.h"

namespace {

using namespace std::string_literals;
using Pixels = std::vector<uint8_t>;

Pixels picture_now() {
  const raster::Framebuffer& picture = screen_picture(s);
  return Pixels(picture.data(), picture.data() + raster::kWidth * raster::kHeight);
}

// The program with no recorder in the way, so the trace's lines reach the picture in one
// call and may be set from the pixels kept.
Pixels unrecorded_run(const std::string& keys) {
  reading::HeadlessScreen screen(keys);
  ReadyPort port;
  reset_program_state(s);
  use_screen(s, screen);
  use_port_io(port);
  try {
    camview_main(s);
  } catch (const reading::KeysRunOut&) {
  }
  return picture_now();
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
  const Pixels unrecorded = unrecorded_run(keys);
  ProgramRun traced(keys);
  // Through the recorder every line is drawn on its own.
  EXPECT_EQ(picture_now(), unrecorded);
  EXPECT_EQ(trace_part(traced.trace.text()), plain_trace_lines());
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

// A new record, as a readout leaves it: redrawn with no recorder after the chart of the old one,
// the picture and the trace are those drawn call by call.
TEST(KeptTrace, NewRecordShowsAtOnce) {
  reading::HeadlessScreen screen;
  reset_program_state(s);
  use_screen(s, screen);
  int16_t driver = 0, mode = 0;
  initgraph(s, &driver, &mode, "");
  fill_test_signal(s);
  redraw(s);
  const Pixels old_record = picture_now();
  const auto check = [&](const char* what) {
    redraw(s);
    const Pixels unrecorded = picture_now();
    EXPECT_NE(unrecorded, old_record) << what;
    headless::DrawingTrace calls(picture_drawing(s));
    use_drawing(s, calls);
    redraw(s);
    use_drawing(s, picture_drawing(s));
    EXPECT_EQ(picture_now(), unrecorded) << what;
    EXPECT_EQ(trace_part(calls.text()), plain_trace_lines()) << what;
  };
  s.U[100] = s.U[100] / 2;  // one sample, one point of the trace
  check("one sample");
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = 0.0f;  // what a rejected readout leaves
  check("all zero");
}

// The points are kept for a view of ten values, each of which counts: a change of any one
// shows in the next chart. The trace lies in the plane y = 0, where ksi[1] and eta[1] move
// no point.
TEST(KeptTrace, EveryValueOfTheViewCounts) {
  reading::HeadlessScreen screen;
  reset_program_state(s);
  use_screen(s, screen);
  norm_ksi_eta(s);
  fill_test_signal(s);
  const std::vector<std::string> before = trace_part(plot_calls());
  const auto change = [&](const char* what, auto& value, auto by, bool moves) {
    const auto was = value;
    value = static_cast<std::remove_reference_t<decltype(value)>>(value + by);
    const std::vector<std::string> after = trace_part(plot_calls());
    EXPECT_EQ(after, plain_trace_lines()) << what;
    EXPECT_EQ(after != before, moves) << what;
    value = was;
    EXPECT_EQ(trace_part(plot_calls()), before) << what;
  };
  for (int c = 0; c < 3; ++c) {
    change("s.ksi", s.ksi[c], 0.01f, c != 1);
    change("s.eta", s.eta[c], 0.01f, c != 1);
  }
  change("s.x_center", s.x_center, 1, true);
  change("s.y_center", s.y_center, 1, true);
  reset_program_state(s);
}

// A view the chart went back to after another one: the same picture as at first.
TEST(KeptTrace, ViewLeftAndComeBackTo) {
  const Pixels first = unrecorded_run("\0H"s);
  const Pixels elsewhere = unrecorded_run("m\0Mp\0H"s);
  EXPECT_NE(elsewhere, first);
  EXPECT_EQ(unrecorded_run("\0H"s), first);
}

}  // namespace
