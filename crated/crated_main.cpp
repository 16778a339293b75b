// camview-crated: one crate served to camview elsewhere over gRPC. With --card the card's
// ports are taken and root given up before anything else, and so before the server listens.

#include <grpcpp/grpcpp.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "acquire/read_data.h"
#include "camac/card_link.h"
#include "camac/port_io.h"
#include "cli/bench_choice.h"
#include "cli/command_line.h"
#include "crated/crate_server.h"
#include "crated/crate_service.h"
#include "crated/listen_address.h"
#include "files/input_file.h"
#include "net_crate/token.h"
#include "sim_crate/bench.h"
#include "sim_crate/cycle_log.h"
#include "state/exit_status.h"
#ifdef CAMVIEW_CRATED_CARD
#include "port_hw/hw_port_io.h"
#include "port_hw/hw_start.h"
#endif

namespace {

constexpr const char* kName = "camview-crated";
// A certificate chain or a key is a few kilobytes.
constexpr size_t kLongestPem = 64 * 1024;

// Hands the status back so that main can report and return in one statement.
int fail(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return status;
}

// Gives the file's bytes, or nothing with the reason in *why. Only a BEGIN marker is looked for:
// whether the text is a certificate or a key, and whether the two match, is not tested here.
std::optional<std::string> read_pem(const std::string& path, std::string* why) {
  const files::BoundedInput input = files::read_bounded(path, kLongestPem);
  if (input.error != 0) {
    *why = path + ": " + files::cannot_read(input.error);
    return std::nullopt;
  }
  if (input.too_long || input.bytes.find("-----BEGIN ") == std::string::npos) {
    *why = path + ": not a PEM file of at most " + std::to_string(kLongestPem) + " bytes";
    return std::nullopt;
  }
  return input.bytes;
}

// SIGINT and SIGTERM are taken by sigwait alone, in the main thread.
sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  // Nothing comes back when the run is to end here, and status then holds what to exit with.
  const auto options = cli::take_command_line(cli::kCrated, kName, argc, argv, &status);
  if (!options) return status;
  if (options->listen.empty()) return cli::refuse(kName, "--listen [ADDR:]PORT is needed");
  const crated::ListenAddress where = crated::listen_address(options->listen);
  const bool tls = !options->tls_cert.empty();
  if (!where.loopback && (!tls || options->token_file.empty())) {
    return cli::refuse(kName, where.address +
                                  " is beyond the loopback: it needs --tls-cert, --tls-key and "
                                  "--token-file");
  }

#ifdef CAMVIEW_CRATED_CARD
  // Stays empty when the crate is simulated. It is declared ahead of the card link that refers to
  // it, so it is destroyed after it.
  std::optional<HwPortIo> card_ports;
  if (options->card) {
    const HwStart start = start_with_card_access();
    if (start.status != 0) return fail(start.status, start.message);
    card_ports.emplace();
  }
#else
  if (options->card) return cli::refuse(kName, "--card: this build has no port I/O (x86 Linux)");
#endif

  // Every file is read as the user, once the privilege is gone.
  crated::ServiceSettings settings;
  std::string error;
  if (!options->token_file.empty()) {
    const std::optional<std::string> token = net::read_token_file(options->token_file, &error);
    if (!token) return cli::refuse_input(kName, error);
    settings.token = *token;
  }
  grpc::SslServerCredentialsOptions ssl;
  if (tls) {
    const auto cert = read_pem(options->tls_cert, &error);
    if (!cert) return cli::refuse_input(kName, error);
    const auto key = read_pem(options->tls_key, &error);
    if (!key) return cli::refuse_input(kName, error);
    // The pair takes the private key first and the certificate chain second.
    ssl.pem_key_cert_pairs.push_back({*key, *cert});
  }

  const auto bench_options = cli::bench_options_of(*options, &error);
  if (!bench_options) return cli::refuse_input(kName, error);
  // Built even when the card is used, as the default that link points into; it has to outlive the
  // service.
  sim::Bench bench(*bench_options);
  CrateLink* link = &bench.link();
  settings.source = crated::wire::SOURCE_SIMULATED;
#ifdef CAMVIEW_CRATED_CARD
  // The server's threads call the card: the driver's selection is each thread's own.
  std::unique_ptr<CrateLink> card;
  if (card_ports) {
    card = camac::shared_card_link(*card_ports);
    link = card.get();
    settings.source = crated::wire::SOURCE_CARD;
  }
#endif
  // With the card the seed stays unset, and Session() then leaves it out of its answer to Open.
  if (settings.source == crated::wire::SOURCE_SIMULATED) {
    const cli::SimSettings sim = cli::sim_settings_of(*options);
    settings.sim_signal = sim.signal;
    settings.sim_seed = sim.seed;
  }
  std::FILE* log_file = nullptr;
  std::optional<sim::CycleLog> cycle_log;
  if (!options->port_log.empty()) {
    // "-" logs to standard output; a named file is emptied first if it exists.
    log_file = options->port_log == "-" ? stdout : std::fopen(options->port_log.c_str(), "w");
    if (log_file == nullptr) return fail(kExitOutputFailed, options->port_log + ": cannot write");
    // The log wraps whichever link was chosen above, so it must be made before link is pointed at
    // it.
    cycle_log.emplace(*link, [log_file](std::string_view line, std::string* why) {
      // Flushed line by line, so a full disk shows at the line that failed and the log is complete
      // up to the last call.
      if (std::fwrite(line.data(), 1, line.size(), log_file) == line.size() &&
          std::fflush(log_file) == 0) {
        return true;
      }
      *why = "the cycle log could not be written";
      return false;
    });
    link = &*cycle_log;
  }
  // Set only now, when the card and the log have had their chance to replace the link.
  settings.link = link;
  settings.let_go = std::chrono::seconds(options->let_go_s);
  // A single wait may last as long as the trigger limit, and all the waits of one list together
  // that plus the LAM limit.
  settings.bounds.max_wait_ms = kTriggerWaitLimitMs;
  settings.bounds.max_total_wait_ms = kTriggerWaitLimitMs + kLamWaitLimitMs;

  // The ending signals wait for sigwait below; gRPC's threads inherit the mask.
  const sigset_t ending = ending_signals();
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  // The service copies the settings, so they must be complete by here; the link inside is only a
  // pointer. Bench, card and log are declared earlier and the server later, so the server goes
  // first and what it uses goes after it.
  crated::CrateService service(settings);
  int port = 0;
  const std::unique_ptr<grpc::Server> server = crated::start_server(
      service, where.address,
      tls ? grpc::SslServerCredentials(ssl) : grpc::InsecureServerCredentials(), &port);
  if (!server) {
    return fail(kExitCannotListen, "cannot listen on " + where.address);
  }
  // Gives the port really taken, which matters when port 0 asked for any free one. It goes to
  // stderr, as stdout may be carrying the cycle log.
  std::fprintf(stderr, "%s: serving the %s on %s (port %d)\n", kName,
               settings.source == crated::wire::SOURCE_CARD ? "interface card" : "simulated crate",
               where.address.c_str(), port);

  int signal = 0;
  // The main thread sleeps here while gRPC's threads serve; either signal ends the wait in the
  // same way.
  sigwait(&ending, &signal);
  // A stream idle in Read would not end by itself, so calls still open after one second are
  // cancelled. Shutdown returns once the handlers have finished, and only then may the log file be
  // closed.
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  if (log_file != nullptr && log_file != stdout) std::fclose(log_file);
  return kExitOk;
}
