// camview-render: the whole program on the headless screen and the simulated crate (or the
// crate camview-crated serves), with scripted keys; writes the picture when the keys run out or the program quits.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "acquire/read_data.h"
#include "app/camview_main.h"
#include "app/program_state.h"
#include "app/session.h"
#include "app/session_runs.h"
#include "camac/crate_link.h"
#include "camac/port_io.h"
#include "cli/bench_choice.h"
#include "cli/command_line.h"
#include "cli/key_script.h"
#include "files/temporaries.h"
#include "reading/headless_screen.h"
#include "headless/render_outputs.h"
#include "headless/render_run.h"
#include "screen/graphics.h"
#include "net_crate/crate_client.h"
#include "sim_crate/bench.h"
#include "sim_crate/cycle_log.h"
#include "sim_crate/port_log.h"
#include "state/exit_status.h"

namespace {

constexpr const char* kName = "camview-render";

int output_failed(ScreenState& s, const std::string& message) {
  console_end_line(s);
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return kExitOutputFailed;
}

// The keys the script gives, from --keys or from the file --keys-file names.
std::optional<std::string> script_keys(const cli::Options& options, std::string* error) {
  if (options.keys_file.empty()) return options.keys;
  return cli::read_key_script_file(options.keys_file, error);
}

// Standard input is read once: a second reader would find it empty.
std::string standard_input_twice(const cli::Options& options) {
  const struct {
    const char* name;
    const std::string& path;
  } readers[] = {{"RECORD", options.record},
                 {"--codes", options.codes},
                 {"--keys-file", options.keys_file}};
  const char* first = nullptr;
  for (const auto& reader : readers) {
    if (reader.path != "-") continue;
    if (first != nullptr) {
      return std::string(first) + " and " + reader.name +
             " both read standard input, which can be read once";
    }
    first = reader.name;
  }
  return {};
}

// What the window would show in its title during a long wait, where a user sees it.
void show_wait_notice(ScreenState& s, const char* text) {
  if (*text == '\0') return;
  console_end_line(s);
  std::fprintf(stderr, "%s: %s (no <esc> is left in the key script: Ctrl+C ends %s)\n", kName,
               text, kName);
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const auto options = cli::take_command_line(cli::kRender, kName, argc, argv, &status);
  if (!options) return status;
  const auto request = cli::take_request(cli::kRender, kName, *options, &status);
  if (!request) return status;
  if (const std::string clash = headless::clashing_outputs(*options); !clash.empty()) {
    return cli::refuse(kName, clash);
  }
  if (const std::string twice = standard_input_twice(*options); !twice.empty()) {
    return cli::refuse(kName, twice);
  }
  // From here on, a signal that ends the run first removes the temporary files it made.
  files::remove_temporaries_on_ending_signals();
  if (request->work == cli::Work::kTables) return headless::render_run(kName, *options, *request);
  // The run's whole state, too large for the stack.
  const auto s = std::make_unique<ProgramState>();
  // The crate's server is reached, and says what it serves, before a run is begun.
  std::unique_ptr<net::RemoteLink> remote;
  if (!options->crate.empty()) {
    remote = net::connect_crate(
        kName, {options->crate, options->crate_ca, options->token_file},
        &s->readout_source, &status);
    if (!remote) return status;
  }
  // A run through the crate's server keeps the settings of the simulated crate there.
  std::optional<cli::SimSettings> served;
  if (remote) served = cli::SimSettings{remote->served()->sim_signal, remote->served()->sim_seed};
  auto session =
      cli::take_session(*s, kName, *options, *request, &status, served ? &*served : nullptr);
  if (!session) return status;
  // The script's keys are all typed before "c" starts: a bounded run ends by its bound.
  session->keys_stop_bounded_run = false;
  std::string error;
  const auto keys = script_keys(*options, &error);
  if (!keys) return cli::refuse_input(kName, error);

  // Unless the seed is given, the same noise every run (cli::take_command_line gives the
  // render tool its seed), so that pictures and logs can be compared.
  const auto bench_options = cli::bench_options_of(*options, &error);
  if (!bench_options) return cli::refuse_input(kName, error);
  sim::Bench bench(*bench_options);

  if (headless::writes_to_stdout(*options)) console_to_stderr(*s, true);
  // A file-size limit then fails the write, which is reported, instead of killing the run.
  std::signal(SIGXFSZ, SIG_IGN);
  headless::RenderOutputs outputs;
  if (!outputs.open(*options, &error, s.get())) return output_failed(*s, error);

  std::optional<sim::PortLog> port_log;
  std::optional<sim::CycleLog> cycle_log;
  const sim::PortLog::Sink log_sink = [&outputs](std::string_view line, std::string* why) {
    files::OutputFile* log = outputs.file(&cli::Options::port_log);
    if (log->write(line)) return true;
    *why = log->error();
    return false;
  };
  const bool logged = outputs.file(&cli::Options::port_log) != nullptr;
  if (remote) {
    // Through a link the log holds its cycles.
    if (logged) cycle_log.emplace(*remote, log_sink);
    use_crate_link(logged ? static_cast<CrateLink&>(*cycle_log) : *remote);
  } else if (logged) {
    port_log.emplace(bench.card(), log_sink);
    use_port_io(*port_log);
  } else {
    use_port_io(bench.card());
  }
  if (options->wait_limit_ms) set_readout_wait_limit_ms(*s, *options->wait_limit_ms);

  // However the run ends, a console line the system's text left open is ended, so that the
  // shell's prompt starts a line of its own.
  struct EndConsoleLine {
    ScreenState& s;
    ~EndConsoleLine() { console_end_line(s); }
  } end_console_line{*s};
  reading::HeadlessScreen screen(*keys);
  screen.on_wait_notice([&s](const char* text) { show_wait_notice(*s, text); });
  use_screen(*s, screen);
  try {
    camview_main(*s, *session);
  } catch (const reading::KeysRunOut&) {
  } catch (const sim::PortLogFailed& failure) {
    // The run stops at the access it could not log; no output replaces its file.
    close_session_runs(*s);
    return output_failed(*s, failure.what());
  }
  if (error = close_session_runs(*s); !error.empty()) return output_failed(*s, error);
  if (!outputs.finish(&error)) return output_failed(*s, error);
  // Each said why as it happened.
  if (failed_saves(*s) > 0) return kExitOutputFailed;
  if (readouts_given_up(*s) > 0) return kExitReadoutGaveUp;
  return kExitOk;
}
