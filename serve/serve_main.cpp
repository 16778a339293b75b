// camview-serve: the runs and records of a folder, read only, in a browser, live while a run
// is written.

#include <getopt.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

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

constexpr const char* kUsage =
    "Usage: camview-serve [--listen [ADDR:]PORT] [--token-file FILE] [--request-time SECONDS] "
    "RUN.h5|FOLDER\n"
    "Serves the runs and records of FOLDER (or the one run RUN.h5), read only, to a browser:\n"
    "each run's newest record as camview-render draws it, followed live while it is written.\n"
    "\n"
    "  --listen [ADDR:]PORT    where to listen (default 127.0.0.1:8583; port 0: any free one);\n"
    "                          ADDR a numeric IPv4 address or [IPv6]\n"
    "  --token-file FILE       every request must carry the token on FILE's first line\n"
    "                          (needed on any address but the loopback); a browser is handed it\n"
    "                          by opening http://ADDR:PORT/login#token=TOKEN\n"
    "  --request-time SECONDS  a request's line and headers must arrive within this time, and\n"
    "                          an idle connection is closed after it (1 to 300, default 10)\n"
    "  -h, --help              this text\n"
    "  --version               the version\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 2 for a bad command line, a folder or a token\n"
    "file refused, or an address that cannot be listened on.\n";

struct ServeOptions {
  serve::ListenAddress listen;
  std::string token_file;
  int request_time_s = 10;
  std::string served;
};

int refuse(const std::string& reason) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kName, reason.c_str(), kName);
  return kExitBadArguments;
}

std::optional<ServeOptions> parse(int argc, char** argv, int* status) {
  enum { kListen = 1, kToken, kRequestTime, kVersion };
  const option long_options[] = {{"listen", required_argument, nullptr, kListen},
                                 {"token-file", required_argument, nullptr, kToken},
                                 {"request-time", required_argument, nullptr, kRequestTime},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, kVersion},
                                 {nullptr, 0, nullptr, 0}};
  const auto fail = [status](const std::string& why) -> std::optional<ServeOptions> {
    *status = refuse(why);
    return std::nullopt;
  };
  ServeOptions options;
  bool listen_given = false, token_given = false, time_given = false;
  opterr = 0;
  for (;;) {
    const int code = ::getopt_long(argc, argv, "+h", long_options, nullptr);
    if (code == -1) break;
    std::string error;
    switch (code) {
      case kListen: {
        if (std::exchange(listen_given, true)) return fail("--listen given twice");
        const auto address = serve::parse_listen_address(optarg, &error);
        if (!address) return fail(error);
        options.listen = *address;
        break;
      }
      case kToken:
        if (std::exchange(token_given, true)) return fail("--token-file given twice");
        options.token_file = optarg;
        break;
      case kRequestTime: {
        if (std::exchange(time_given, true)) return fail("--request-time given twice");
        char* end = nullptr;
        const long seconds = std::strtol(optarg, &end, 10);
        if (*optarg == '\0' || *end != '\0' || seconds < 1 || seconds > 300) {
          return fail("--request-time must be a whole number of seconds from 1 to 300");
        }
        options.request_time_s = static_cast<int>(seconds);
        break;
      }
      case 'h':
        std::fputs(kUsage, stdout);
        *status = kExitOk;
        return std::nullopt;
      case kVersion:
        std::printf("%s %s\n", kName, CAMVIEW_VERSION);
        *status = kExitOk;
        return std::nullopt;
      default: {
        // A known long option without its value sets optopt to that option; an unknown one
        // leaves it 0; an unknown short one sets it to its letter.
        const std::string given = argv[optind - 1];
        const bool long_option = given.rfind("--", 0) == 0;
        std::string why = "unknown option " + given;
        if (optopt != 0 && long_option) why = given + " needs a value";
        if (optopt != 0 && !long_option) why = "unknown option -" + std::string(1, char(optopt));
        return fail(why);
      }
    }
  }
  if (optind >= argc) return fail("name a run file or a folder to serve");
  if (argc - optind > 1)
    return fail(std::string("one run or folder at a time: ") + argv[optind + 1] +
                " is one too many");
  options.served = argv[optind];
  if (!options.listen.loopback() && options.token_file.empty()) {
    return fail("--listen " + options.listen.host +
                " is not the loopback address: give --token-file, or reach the "
                "server through an SSH tunnel");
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
    if (!token) return refuse(error);
  }
  serve::ServedFolder folder;
  if (!folder.open(options->served, &error)) return refuse(error);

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
    return refuse("cannot make a scratch folder in " + pattern);
  scratch.path = pattern;

  const int listen_fd = serve::listen_on(options->listen, &error);
  if (listen_fd < 0) return refuse(error);
  serve::ListenAddress bound = options->listen;
  bound.port = serve::bound_port(listen_fd);

  serve::OpenRuns runs(folder);
  serve::Readings readings(folder, runs, scratch.path);
  // Half the idle time-out: a quiet stream is never taken for an idle connection.
  serve::LiveRuns live(folder, runs, std::chrono::milliseconds(options->request_time_s * 500));
  if (!live.start(&error)) return refuse(error);
  serve::Site site(folder, readings, live, token, serve::token_cookie(bound.port));
  serve::Limits limits;
  limits.request_time = std::chrono::seconds(options->request_time_s);
  serve::HttpServer server;
  if (!server.start(
          listen_fd, limits,
          [&site](const serve::Request& request) { return site.answer(request); }, &error)) {
    return refuse(error);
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
