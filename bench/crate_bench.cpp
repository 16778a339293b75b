// A readout beside the program and through camview-crated's service: on the loopback (a
// server in this process, unless CAMVIEW_CRATE names one), or over whatever link
// CAMVIEW_CRATE (HOST:PORT), CAMVIEW_CRATE_CA and CAMVIEW_CRATE_TOKEN lead to.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "acquire/read_data.h"
#include "camac/crate_link.h"
#include "crated/crate_server.h"
#include "net_crate/crate_client.h"
#include "reading/headless_screen.h"
#include "sim_crate/bench.h"
#include "tests/core/test_state.h"

namespace {

sim::BenchOptions fixed_noise() {
  sim::BenchOptions options;
  options.signal.seed = sim::kDefaultSeed;
  return options;
}

void read_records(benchmark::State& state) {
  reading::HeadlessScreen screen;
  use_screen(s, screen);
  for (auto _ : state) {
    if (read_data(s) != 1) state.SkipWithError("the readout gave up");
  }
}

void BM_ReadoutBesideTheProgram(benchmark::State& state) {
  sim::Bench bench(fixed_noise());
  use_crate_link(bench.link());
  read_records(state);
}
BENCHMARK(BM_ReadoutBesideTheProgram)->Unit(benchmark::kMicrosecond);

// The server CAMVIEW_CRATE names, or one in this process over `bench` on the loopback.
class Crated {
 public:
  explicit Crated(sim::Bench& bench) {
    net::CrateChoice choice;
    if (const char* target = std::getenv("CAMVIEW_CRATE")) {
      choice.target = target;
      if (const char* ca = std::getenv("CAMVIEW_CRATE_CA")) choice.ca_file = ca;
      if (const char* token = std::getenv("CAMVIEW_CRATE_TOKEN")) choice.token_file = token;
    } else {
      crated::ServiceSettings settings;
      settings.link = &bench.link();
      settings.bounds.max_wait_ms = kTriggerWaitLimitMs;
      settings.bounds.max_total_wait_ms = kTriggerWaitLimitMs + kLamWaitLimitMs;
      service_ = std::make_unique<crated::CrateService>(settings);
      int port = 0;
      server_ = crated::start_server(*service_, "127.0.0.1:0", grpc::InsecureServerCredentials(),
                                     &port);
      choice.target = "127.0.0.1:" + std::to_string(port);
    }
    int status = 0;
    RecordSource source{};
    remote_ = net::connect_crate("crate_bench", choice, &source, &status);
  }
  net::RemoteLink* link() { return remote_.get(); }

 private:
  std::unique_ptr<crated::CrateService> service_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<net::RemoteLink> remote_;
};

// One cycle: what a message each way on the session's stream costs, whatever it carries.
void BM_CycleThroughCrated(benchmark::State& state) {
  sim::Bench bench(fixed_noise());
  Crated crated(bench);
  if (crated.link() == nullptr) {
    state.SkipWithError("no crate's server");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(crated.link()->naf(0, 17, 0, 8));
}
// Timed by the clock on the wall: the link's time is mostly waiting.
BENCHMARK(BM_CycleThroughCrated)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadoutThroughCrated(benchmark::State& state) {
  sim::Bench bench(fixed_noise());
  Crated crated(bench);
  if (crated.link() == nullptr) {
    state.SkipWithError("no crate's server");
    return;
  }
  use_crate_link(*crated.link());
  read_records(state);
}
BENCHMARK(BM_ReadoutThroughCrated)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

