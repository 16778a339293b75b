// What a redraw costs on the headless screen: the picture is rasterised, nothing recorded.

#include <benchmark/benchmark.h>

#include <array>

#include "acquire/read_data.h"
#include "app/camview_main.h"
#include "app/test_signal.h"
#include "camac/camac.h"
#include "chart/integral.h"
#include "chart/plot.h"
#include "chart/redraw.h"
#include "reading/headless_screen.h"
#include "screen/graphics.h"
#include "sim_crate/bench.h"
#include "state/state.h"
#include "tests/core/test_state.h"
#include "view/projection.h"

namespace {

struct Picture {
  Picture() {
    use_screen(s, screen);
    use_port_io(bench.card());
    reset_view_state(s);
    norm_ksi_eta(s);
    fill_test_signal(s);
    int16_t driver = 0, mode = 0;
    initgraph(s, &driver, &mode, "");
  }
  reading::HeadlessScreen screen;
  sim::Bench bench;
};

void BM_FullRedraw(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) redraw(s);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

// What the up and down keys cost: the scale changes, the record does not.
void BM_RedrawAfterScaleKey(benchmark::State& state) {
  Picture picture;
  redraw(s);
  bool up = true;
  for (auto _ : state) {
    s.E_masshtab = up ? 1200.0f : 600.0f;
    up = !up;
    redraw(s);
  }
}
BENCHMARK(BM_RedrawAfterScaleKey)->Unit(benchmark::kMicrosecond);

// A redraw of a record the chart has not seen: two records in turn, told apart by one
// sample that lies far enough apart to move its point of the trace, so neither the sums
// nor the trace's points nor its pixels are reused (copying 16 KB in costs well under a
// microsecond).
void BM_FullRedrawNewRecord(benchmark::State& state) {
  Picture picture;
  std::array<std::array<float, N_max>, 2> records;
  for (auto& record : records) {
    for (int16_t i = 0; i < N_max; ++i) record[i] = s.U[i];
  }
  records[1][100] = records[1][100] / 2;
  int which = 0;
  for (auto _ : state) {
    for (int16_t i = 0; i < N_max; ++i) s.U[i] = records[which][i];
    which = 1 - which;
    redraw(s);
  }
}
BENCHMARK(BM_FullRedrawNewRecord)->Unit(benchmark::kMicrosecond);

// What "r" costs on the simulated crate: the readout of a record with fresh noise, then the
// full redraw.
void BM_ReadoutAndRedraw(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) {
    read_data(s);
    redraw(s);
  }
}
BENCHMARK(BM_ReadoutAndRedraw)->Unit(benchmark::kMicrosecond);

void BM_Plot(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) plot(s);
}
BENCHMARK(BM_Plot)->Unit(benchmark::kMicrosecond);

// The sums of a record the chart has not seen: all 64 amplitudes, the rows side by side.
void BM_ChartSums(benchmark::State& state) {
  Picture picture;
  Row rows[7] = {{0, N_max}};
  for (int r = 1; r < 7; ++r)
    rows[r] = {static_cast<int16_t>(1 << (r - 1)), static_cast<int16_t>(N_max >> (r - 1))};
  double amplitudes[64];
  for (auto _ : state) {
    row_amplitudes(&s.U[0], rows, 7, amplitudes);
    benchmark::DoNotOptimize(amplitudes);
  }
}
BENCHMARK(BM_ChartSums)->Unit(benchmark::kMicrosecond);

// From the entry function's first step to the first picture on the screen.
void BM_StartUpToFirstPicture(benchmark::State& state) {
  reading::HeadlessScreen screen;
  sim::Bench bench;
  use_screen(s, screen);
  use_port_io(bench.card());
  for (auto _ : state) {
    reset_view_state(s);
    norm_ksi_eta(s);
    cam_crate(0);
    int16_t driver = 0, mode = 0;
    initgraph(s, &driver, &mode, "*.bgi");
    draw_start_up_picture(s);
  }
}
BENCHMARK(BM_StartUpToFirstPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

#include <sstream>
#include <string>
#include <vector>

#include "headless/drawing_trace.h"
#include "raster/framebuffer.h"
#include "screen/drawing.h"

namespace {

// The rasteriser alone, on the lines of the start-up picture.
void BM_StartUpLines(benchmark::State& state) {
  struct Line {
    int x1, y1, x2, y2;
  };
  std::vector<Line> lines;
  {
    reading::HeadlessScreen screen;
    use_screen(s, screen);
    headless::DrawingTrace calls(picture_drawing(s));
    use_drawing(s, calls);
    reset_view_state(s);
    norm_ksi_eta(s);
    fill_test_signal(s);
    int16_t driver = 0, mode = 0;
    initgraph(s, &driver, &mode, "");
    redraw(s);
    use_drawing(s, picture_drawing(s));
    std::istringstream in(calls.text());
    for (std::string word; in >> word;) {
      if (word == "line") {
        Line l;
        in >> l.x1 >> l.y1 >> l.x2 >> l.y2;
        lines.push_back(l);
      }
    }
  }
  const size_t trace_from = lines.size() - (N_max - 1);
  const size_t from = state.range(0) == 2 ? trace_from : 0;
  const size_t to = state.range(0) == 1 ? trace_from : lines.size();
  raster::Framebuffer picture;
  for (auto _ : state) {
    for (size_t i = from; i < to; ++i)
      picture.line(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, 14);
    benchmark::DoNotOptimize(picture.data());
  }
}
BENCHMARK(BM_StartUpLines)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
