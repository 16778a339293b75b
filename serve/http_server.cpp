#include "serve/http_server.h"

#include <poll.h>

#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace serve {

namespace {

using Clock = std::chrono::steady_clock;

// How long a stop waits for the live streams to send their ends.
constexpr std::chrono::milliseconds kStreamsEndWithin{1000};

// Said of every answer: nothing but this server's own scripts, styles and pictures is
// loaded, nothing is framed, guessed at or kept.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
    "connect-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";
// An SVG figure is drawn with its own style attributes, which the pages' policy would block
// (a figure opened from a page would be drawn black) and its colour scales as images of its
// own; it runs no script and loads nothing.
constexpr const char* kFigurePolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";
constexpr std::pair<const char*, const char*> kSecurityHeaders[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-store"},
};

// One request, from its line on: the path as sent, before the library decodes it.
struct RequestState {
  std::string uri;
  bool headers_seen = false;  // the library's first call for the request has been
};

// A connection, for the request-time bound: when it began waiting for a request's headers,
// and whether a request of it is being answered.
struct Tracked {
  int fd = -1;
  std::string address;  // the client's, as the per-address bounds count it
  Clock::time_point waiting_since;
  bool answering = false;
  bool dropped = false;
  bool stream = false;  // a live stream is being answered
};

std::string address_of(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return std::string(reinterpret_cast<const char*>(&in->sin_addr), sizeof in->sin_addr);
  }
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    return std::string(reinterpret_cast<const char*>(&in6->sin6_addr), sizeof in6->sin6_addr);
  }
  return {};
}

}  // namespace

Reply plain_text(int status, const std::string& text) {
  Reply reply;
  reply.status = status;
  reply.type = "text/plain; charset=utf-8";
  reply.body = text + "\n";
  return reply;
}

struct HttpServer::State {
  MHD_Daemon* daemon = nullptr;
  Handler handler;
  Limits limits;

  std::mutex mutex;
  std::condition_variable changed;
  std::map<MHD_Connection*, Tracked> connections;
  bool stopping = false;
  std::thread reaper;

  // Counts the connection's answer as a live stream, when the bounds on them leave room.
  bool take_stream(MHD_Connection* connection) {
    const std::lock_guard lock(mutex);
    const auto found = connections.find(connection);
    if (found == connections.end()) return false;
    unsigned all = 0, from_address = 0;
    for (const auto& [other, tracked] : connections) {
      if (!tracked.stream) continue;
      ++all;
      if (tracked.address == found->second.address) ++from_address;
    }
    if (all >= limits.streams || from_address >= limits.streams_per_address) return false;
    found->second.stream = true;
    return true;
  }

  // Drops every connection whose request has not been whole within the bound: a client
  // that sends a byte now and then is never idle, so the library's idle time-out alone
  // would keep it. Sleeps without end while no connection is open.
  void reap() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (connections.empty()) {
        changed.wait(lock);
        continue;
      }
      changed.wait_for(lock, std::chrono::milliseconds(250));
      const Clock::time_point now = Clock::now();
      for (auto& [connection, tracked] : connections) {
        if (tracked.answering || tracked.dropped) continue;
        if (now - tracked.waiting_since < limits.request_time) continue;
        // The library sees the connection end and closes it; until it says so (which needs
        // this lock) the descriptor stays the connection's.
        ::shutdown(tracked.fd, SHUT_RDWR);
        tracked.dropped = true;
      }
    }
  }
};

const char* Request::query(const char* name) const {
  return MHD_lookup_connection_value(connection_, MHD_GET_ARGUMENT_KIND, name);
}

std::vector<std::string> Request::queries(const char* name) const {
  struct Asked {
    const char* name;
    std::vector<std::string> values;
  } asked{name, {}};
  // With their lengths: a value with a %00 in it is kept whole, for its reader to refuse.
  MHD_get_connection_values_n(
      connection_, MHD_GET_ARGUMENT_KIND,
      [](void* cls, MHD_ValueKind, const char* key, size_t key_size, const char* value,
         size_t value_size) -> MHD_Result {
        auto* asked = static_cast<Asked*>(cls);
        if (key != nullptr && std::string_view(key, key_size) == asked->name)
          asked->values.emplace_back(value != nullptr ? std::string(value, value_size) : "");
        return MHD_YES;
      },
      &asked);
  return asked.values;
}

const char* Request::header(const char* name) const {
  return MHD_lookup_connection_value(connection_, MHD_HEADER_KIND, name);
}

const char* Request::cookie(const char* name) const {
  return MHD_lookup_connection_value(connection_, MHD_COOKIE_KIND, name);
}

std::function<bool()> Request::client_gone() const {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection_, MHD_CONNECTION_INFO_CONNECTION_FD);
  if (info == nullptr) return [] { return false; };
  return [fd = info->connect_fd] {
    pollfd connection{fd, POLLRDHUP, 0};
    return ::poll(&connection, 1, 0) > 0 && (connection.revents & (POLLRDHUP | POLLHUP | POLLERR));
  };
}

namespace {

void* on_request_line(void*, const char* uri, MHD_Connection*) {
  return new RequestState{uri != nullptr ? uri : ""};
}

void on_request_done(void* cls, MHD_Connection* connection, void** con_cls,
                     MHD_RequestTerminationCode) {
  delete static_cast<RequestState*>(*con_cls);
  *con_cls = nullptr;
  auto* state = static_cast<HttpServer::State*>(cls);
  const std::lock_guard lock(state->mutex);
  if (auto found = state->connections.find(connection); found != state->connections.end()) {
    found->second.answering = false;
    found->second.stream = false;
    found->second.waiting_since = Clock::now();
  }
  state->changed.notify_all();
}

void on_connection(void* cls, MHD_Connection* connection, void**,
                   MHD_ConnectionNotificationCode code) {
  auto* state = static_cast<HttpServer::State*>(cls);
  const std::lock_guard lock(state->mutex);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info == nullptr) return;
    state->connections[connection] = {info->connect_fd, address_of(connection), Clock::now()};
    state->changed.notify_all();
  } else {
    state->connections.erase(connection);
  }
}

ssize_t read_stream(void* cls, uint64_t, char* into, size_t size) {
  const size_t filled = (*static_cast<Stream*>(cls))(into, size);
  if (filled == kStreamBroken) return MHD_CONTENT_READER_END_WITH_ERROR;
  return filled == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(filled);
}

void free_stream(void* cls) {
  delete static_cast<Stream*>(cls);
}

MHD_Result queue(MHD_Connection* connection, Reply reply, bool head) {
  MHD_Response* response = nullptr;
  if (reply.stream && !head) {
    response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, read_stream,
                                                 new Stream(std::move(reply.stream)), free_stream);
  } else {
    response = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(),
                                               MHD_RESPMEM_MUST_COPY);
  }
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", reply.type.c_str());
  MHD_add_response_header(
      response, "Content-Security-Policy",
      reply.type.starts_with("image/svg+xml") ? kFigurePolicy : kPagePolicy);
  for (const auto& [name, value] : kSecurityHeaders) MHD_add_response_header(response, name, value);
  for (const auto& [name, value] : reply.headers) {
    MHD_add_response_header(response, name.c_str(), value.c_str());
  }
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return queued;
}

// Whether the request's line or head passes the bounds, with the answer that says so.
bool too_large(MHD_Connection* connection, const RequestState* request, const Limits& limits,
               Reply* refused) {
  const size_t line = request != nullptr ? request->uri.size() : 0;
  if (line > limits.head_bytes) {
    *refused = plain_text(414, "414 a request's line here is at most " +
                                   std::to_string(limits.head_bytes) + " bytes");
    return true;
  }
  size_t head = line;
  const int headers = MHD_get_connection_values(
      connection, MHD_HEADER_KIND,
      [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
        *static_cast<size_t*>(cls) += std::string_view(key != nullptr ? key : "").size() +
                                      std::string_view(value != nullptr ? value : "").size() + 4;
        return MHD_YES;
      },
      &head);
  if (head > limits.head_bytes || headers > static_cast<int>(limits.headers)) {
    *refused = plain_text(431, "431 a request's line and headers here are at most " +
                                   std::to_string(limits.head_bytes) + " bytes together, in " +
                                   std::to_string(limits.headers) + " headers at most");
    return true;
  }
  const int arguments = MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, nullptr,
                                                  nullptr);
  if (arguments > static_cast<int>(limits.arguments)) {
    *refused = plain_text(400, "400 a request here has at most " +
                                   std::to_string(limits.arguments) + " query arguments");
    return true;
  }
  return false;
}

MHD_Result on_request(void* cls, MHD_Connection* connection, const char*, const char* method,
                      const char*, const char*, size_t* upload_size, void** con_cls) {
  auto* state = static_cast<HttpServer::State*>(cls);
  auto* request = static_cast<RequestState*>(*con_cls);
  {
    const std::lock_guard lock(state->mutex);
    if (auto found = state->connections.find(connection); found != state->connections.end()) {
      found->second.answering = true;
    }
  }
  // The answer is queued at the first call, before any body is read: a body is never taken.
  *upload_size = 0;
  const std::string_view verb = method != nullptr ? method : "";
  const bool head = verb == MHD_HTTP_METHOD_HEAD;
  if (verb != MHD_HTTP_METHOD_GET && !head) {
    Reply refused = plain_text(405, "405 only GET and HEAD are answered here");
    refused.headers.emplace_back("Allow", "GET, HEAD");
    return queue(connection, std::move(refused), false);
  }
  if (MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length") != nullptr ||
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Transfer-Encoding") != nullptr) {
    return queue(connection, plain_text(400, "400 a request here has no body"), false);
  }
  // Answered at the library's second call, once the request is whole: an answer queued at
  // the first would close the connection after it.
  if (request != nullptr && !std::exchange(request->headers_seen, true)) return MHD_YES;
  if (Reply refused; too_large(connection, request, state->limits, &refused)) {
    return queue(connection, std::move(refused), head);
  }
  std::string raw = request != nullptr ? request->uri : "";
  const size_t query = raw.find('?');
  if (query != std::string::npos) raw.resize(query);
  Reply reply = state->handler(Request(connection, raw, head));
  if (reply.stream && reply.type == "text/event-stream" && !head && !state->take_stream(connection)) {
    reply = plain_text(503, "503 too many live streams at once: try again later");
    reply.headers.emplace_back("Retry-After", "5");
  }
  return queue(connection, std::move(reply), head);
}

}  // namespace

HttpServer::HttpServer() : state_(std::make_unique<State>()) {}

HttpServer::~HttpServer() {
  stop();
}

bool HttpServer::start(int listen_fd, const Limits& limits, Handler handler, std::string* error) {
  state_->handler = std::move(handler);
  state_->limits = limits;
  state_->daemon = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL | MHD_USE_ITC,
      0, nullptr, nullptr, on_request, state_.get(), MHD_OPTION_LISTEN_SOCKET,
      static_cast<MHD_socket>(listen_fd), MHD_OPTION_CONNECTION_LIMIT, limits.connections + limits.streams,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.per_address + limits.streams_per_address, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      limits.connection_memory, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned>(limits.request_time.count()), MHD_OPTION_THREAD_STACK_SIZE,
      size_t{1} << 20, MHD_OPTION_URI_LOG_CALLBACK, on_request_line, nullptr,
      MHD_OPTION_NOTIFY_COMPLETED, on_request_done, state_.get(), MHD_OPTION_NOTIFY_CONNECTION,
      on_connection, state_.get(), MHD_OPTION_END);
  if (state_->daemon == nullptr) {
    ::close(listen_fd);
    *error = "the HTTP library could not start";
    return false;
  }
  state_->reaper = std::thread([state = state_.get()] { state->reap(); });
  return true;
}

void HttpServer::stop() {
  if (state_->daemon == nullptr) return;
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  state_->reaper.join();
  // The live streams were told to end before this: give each a moment to send its last
  // chunk, so that a page sees its stream end rather than cut off, and then stop whatever
  // is still being answered.
  {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, kStreamsEndWithin, [this] {
      for (const auto& [connection, tracked] : state_->connections) {
        if (tracked.stream) return false;
      }
      return true;
    });
  }
  MHD_stop_daemon(state_->daemon);
  state_->daemon = nullptr;
}

}  // namespace serve
