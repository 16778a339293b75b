// camview-render: the whole program on the headless screen and the simulated crate, with
// scripted keys; writes the picture when the keys run out or the program quits.

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "acquire/read_data.h"
#include "app/camview_main.h"
#include "camac/port_io.h"
#include "headless/headless_screen.h"
#include "headless/render_options.h"
#include "headless/render_outputs.h"
#include "records/codes_reader.h"
#include "records/record_file.h"
#include "sim_crate/bench.h"
#include "sim_crate/port_log.h"

namespace {

constexpr int kBadArguments = 2;

int refuse(const std::string& message) {
  std::fprintf(stderr, "camview-render: %s\nTry 'camview-render --help'.\n", message.c_str());
  return kBadArguments;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = headless::parse_render_options(argc, argv, &error);
  if (!options) return refuse(error);
  if (options->help) {
    std::fputs(headless::render_usage, stdout);
    return 0;
  }

  // The same noise every run, so that pictures and logs can be compared.
  sim::BenchOptions bench_options;
  bench_options.noise = sim::NoiseSeeding::kFixed;
  for (const auto& fault : options->faults) sim::add_fault(fault, &bench_options.faults);
  if (!options->codes.empty()) {
    auto read = records::read_codes_file(options->codes, &error);
    if (!read) return refuse(options->codes + ": " + error);
    bench_options.codes = std::move(read->codes);
  }
  SessionOptions session;
  session.save_dir = options->save_dir;
  session.keep_dir = options->keep_dir;
  session.record_bound = options->record_bound;
  if (!options->record.empty()) {
    session.start_record = records::read_record_file(options->record, &error);
    if (!session.start_record) return refuse(options->record + ": " + error);
  }
  sim::Bench bench(bench_options);

  std::ofstream port_log_file;
  std::optional<sim::PortLog> port_log;
  if (!options->port_log.empty()) {
    port_log_file.open(options->port_log);
    if (!port_log_file) return refuse("cannot write " + options->port_log);
    port_log.emplace(bench.card(), port_log_file);
    use_port_io(*port_log);
  } else {
    use_port_io(bench.card());
  }
  if (options->wait_limit_ms) set_readout_wait_limit_ms(*options->wait_limit_ms);

  headless::HeadlessScreen screen(options->keys);
  use_screen(screen);
  try {
    camview_main(session);
  } catch (const headless::KeysRunOut&) {
  }
  if (!headless::write_outputs(*options, screen, &error)) {
    std::fprintf(stderr, "camview-render: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
