#pragma once
// The HTTP side of camview-serve, over libmicrohttpd: a thread for each connection, kept
// alive between requests, with bounds on the connections and the live streams (in all and
// from one address), on a request's line and headers
// (the memory a connection may use), and on a request's time. Only GET and HEAD are taken;
// every answer carries the security headers and is never kept in a cache.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Connection;

namespace serve {

// Live streams are counted apart from the other connections: a stream holds its connection
// for as long as its page is open, and followers would otherwise leave no room for the
// pictures they ask for.
struct Limits {
  unsigned connections = 256;             // at once, in all, besides the streams
  unsigned per_address = 64;              // at once, from one client address, besides its streams
  unsigned streams = 1024;                // live streams at once, in all
  unsigned streams_per_address = 256;     // from one address (a tunnel's end has many clients)
  size_t head_bytes = 16384;              // a request's line, and its line and headers together
  unsigned arguments = 1000;              // a request's query arguments
  unsigned headers = 200;                 // a request's header lines
  // The memory the library may take for a connection: room to hold a request of head_bytes
  // with the cookies and headers it parses out of it, and some 4,000 query arguments, so that
  // such a request gets this server's own answer; the library answers 414 or 431 itself
  // beyond it, or, for more arguments, closes the connection (it parses them before any
  // callback can answer). A connection kept alive holds about this much.
  size_t connection_memory = 256 * 1024;
  std::chrono::seconds request_time{10};  // from connecting to the end of the headers, and idle
};

// What a handler is asked: the path as the client sent it (undecoded), and its query.
class Request {
 public:
  Request(MHD_Connection* connection, std::string raw_path, bool head)
      : connection_(connection), raw_path_(std::move(raw_path)), head_(head) {}
  const std::string& raw_path() const { return raw_path_; }
  bool head() const { return head_; }
  // A query argument, a header or a cookie; null when absent.
  const char* query(const char* name) const;
  // Every value of a query argument given more than once, in the request's order.
  std::vector<std::string> queries(const char* name) const;
  const char* header(const char* name) const;
  const char* cookie(const char* name) const;
  // Whether the client has closed its end of the connection: for a long answer, which would
  // otherwise find out only at its next write.
  std::function<bool()> client_gone() const;

 private:
  MHD_Connection* connection_;
  std::string raw_path_;
  bool head_;
};

// Fills up to `size` bytes at `into` with the next part of a streamed answer, waiting for it
// as long as it must; 0 ends the stream, kStreamBroken cuts it short (the client sees an
// answer that did not end).
using Stream = std::function<size_t(char* into, size_t size)>;
inline constexpr size_t kStreamBroken = static_cast<size_t>(-1);

struct Reply {
  int status = 200;
  std::string type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  Stream stream;  // when set, the body is streamed and `body` is not sent
};

// A short answer in plain text, ended with a line break.
Reply plain_text(int status, const std::string& text);

using Handler = std::function<Reply(const Request&)>;

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves on the socket `listen_fd` (bound and listening), which it takes. False, with
  // *error, when the library cannot start.
  bool start(int listen_fd, const Limits& limits, Handler handler, std::string* error);
  void stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace serve
