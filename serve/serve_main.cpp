// camview-serve: the runs and records of a folder, read only, in a browser, live while a run
// is written.

#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "cli/command_line.h"
#include "serve/http_server.h"
#include "serve/listen_address.h"
#include "serve/live_runs.h"
#include "serve/readings.h"
#include "serve/served_folder.h"
#include "serve/site.h"
#include "serve/token.h"
#include "state/exit_status.h"

namespace {

constexpr const char* kName = "camview-serve";

struct ServeOptions {
  serve::ListenAddress listen;
  std::string token_file;
  int request_time_s = 10;
  std::string served;
};

// The command line, through the option table every program reads; nothing when the
// program should end with *status (--help, --version, a refusal).
std::optional<ServeOptions> parse(int argc, char** argv, int* status) {
  const std::optional<cli::Options> given =
      cli::take_command_line(cli::kServe, kName, argc, argv, status);
  if (!given) return std::nullopt;
  ServeOptions options;
  options.token_file = given->token_file;
  options.request_time_s = given->request_time_s;
  options.served = given->record;
  if (!given->listen.empty()) {
    std::string error;
    const auto address = serve::parse_listen_address(given->listen, &error);
    if (!address) {
      *status = cli::refuse(kName, "--listen: " + error);
      return std::nullopt;
    }
    options.listen = *address;
  }
  if (!options.listen.loopback() && options.token_file.empty()) {
    *status = cli::refuse(kName, "--listen " + options.listen.host +
                                     " is not the loopback address: give --token-file, or reach "
                                     "the server through an SSH tunnel");
    return std::nullopt;
  }
  return options;
}

// A private folder for the files the writers make before they are sent; removed at the end.
struct Scratch {
  std::string path;
  ~Scratch() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A thread for each connection would each take an allocation arena of its own, which
  // holds its memory long after: a few shared arenas keep a busy server small.
  mallopt(M_ARENA_MAX, 2);
  int status = kExitOk;
  const std::optional<ServeOptions> options = parse(argc, argv, &status);
  if (!options) return status;
  std::string error;
  std::optional<std::string> token;
  if (!options->token_file.empty()) {
    token = serve::read_token_file(options->token_file, &error);
    if (!token) return cli::refuse(kName, error);
  }
  serve::ServedFolder folder;
  if (!folder.open(options->served, &error)) return cli::refuse(kName, error);

  // The ending signals are taken here, by the main thread alone, so that every thread the
  // server starts leaves them to it; a client that goes away mid-answer is no signal.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);

  Scratch scratch;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/camview-serve-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    return cli::refuse(kName, "cannot make a scratch folder in " + pattern);
  scratch.path = pattern;

  const int listen_fd = serve::listen_on(options->listen, &error);
  if (listen_fd < 0) return cli::refuse(kName, error);
  serve::ListenAddress bound = options->listen;
  bound.port = serve::bound_port(listen_fd);

  serve::OpenRuns runs(folder);
  serve::Readings readings(folder, runs, scratch.path);
  // Half the idle time-out: a quiet stream is never taken for an idle connection.
  serve::LiveRuns live(folder, runs, std::chrono::milliseconds(options->request_time_s * 500));
  if (!live.start(&error)) return cli::refuse(kName, error);
  serve::Site site(folder, readings, live, token, serve::token_cookie(bound.port));
  serve::Limits limits;
  limits.request_time = std::chrono::seconds(options->request_time_s);
  // A descriptor for each connection, and room beside them for the runs read: as many as
  // the system lets this process have, where the default would run out first.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  serve::HttpServer server;
  if (!server.start(
          listen_fd, limits,
          [&site](const serve::Request& request) { return site.answer(request); }, &error)) {
    return cli::refuse(kName, error);
  }
  std::printf("%s: serving %s at %s%s\n", kName,
              folder.only_run().empty() ? folder.folder().c_str() : folder.only_run().c_str(),
              bound.url().c_str(), token ? " (open login#token=<the token> there first)" : "");
  std::fflush(stdout);

  int signal = 0;
  sigwait(&ending, &signal);
  live.stop();
  server.stop();
  return kExitOk;
}
