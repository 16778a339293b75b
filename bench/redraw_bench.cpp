// What a redraw costs on the headless screen: the picture is rasterised, nothing recorded.

#include <benchmark/benchmark.h>

#include "app/camview_main.h"
#include "app/equation.h"
#include "app/state.h"
#include "app/test_signal.h"
#include "camac/camac.h"
#include "chart/integral.h"
#include "chart/plot.h"
#include "headless/headless_screen.h"
#include "screen/graphics.h"
#include "sim_crate/bench.h"
#include "view/projection.h"

namespace {

struct Picture {
  Picture() {
    use_screen(screen);
    use_port_io(bench.card());
    reset_view_state();
    norm_ksi_eta();
    fill_test_signal();
    int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
  }
  headless::HeadlessScreen screen;
  sim::Bench bench;
};

void BM_FullRedraw(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) redraw();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMicrosecond);

void BM_Plot(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) plot();
}
BENCHMARK(BM_Plot)->Unit(benchmark::kMicrosecond);

void BM_IntegralWholeRecord(benchmark::State& state) {
  Picture picture;
  for (auto _ : state) benchmark::DoNotOptimize(integral(0, N_max, 1));
}
BENCHMARK(BM_IntegralWholeRecord)->Unit(benchmark::kMicrosecond);

// From the entry function's first step to the first picture on the screen.
void BM_StartUpToFirstPicture(benchmark::State& state) {
  headless::HeadlessScreen screen;
  sim::Bench bench;
  use_screen(screen);
  use_port_io(bench.card());
  for (auto _ : state) {
    reset_view_state();
    norm_ksi_eta();
    cam_crate(0);
    int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "*.bgi");
    draw_start_up_picture();
  }
}
BENCHMARK(BM_StartUpToFirstPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
