/*
 * Answers HTTP requests for a browser view of runs and records. A request passes through
 * Site::answer, which refuses a malformed path, then checks the Host or the token, then picks a
 * route; a route reads its query arguments, asks readings_ or live_ for the data and wraps the
 * result as a page, a block of bytes or a stream. Errors travel as Failure values that test true
 * when something went wrong, so a step writes its result through a pointer and its caller returns
 * early. Names are decoded and checked before a route sees them, and encoded or escaped again
 * where they enter a page.
 */
#include "serve/site.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "files/markup_text.h"
#include "files/utf8_text.h"
#include "serve/assets.h"
#include "serve/token.h"
#include "serve/url_text.h"

namespace serve {

namespace {

// 2^40, the upper bound of record and page numbers taken from a query. It lies far below the top
// of a 64-bit integer, so adding one to such a number cannot overflow.
constexpr std::int64_t kLargestNumber = std::int64_t{1} << 40;
// How many of a run's last records timemaps.svg asks for when the request gives no `last`;
// kMostMaps is the most a request may ask for.
constexpr std::int64_t kDefaultMaps = 200;
constexpr std::int64_t kMostMaps = 100000;
// The files of a kind the index lists on one page.
constexpr std::int64_t kFilesAPage = 500;

// Only the title is escaped here. The body and the attributes go in as markup, so the caller must
// already have escaped any text in them, and `attributes` must start with a space to stand apart
// from the tag's name. The script is deferred, so it runs once the whole body has been parsed.
std::string page(const std::string& title, const std::string& body,
                 const std::string& attributes = "") {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width\">"
         "<link rel=\"icon\" href=\"data:,\">"
         "<link rel=\"stylesheet\" href=\"/static/camview.css\">"
         "<script src=\"/static/camview.js\" defer></script>"
         "<title>" +
         files::markup_escaped(title) + "</title></head>\n<body" + attributes + ">\n" + body +
         "\n</body></html>\n";
}

// Leaves the reply's type as Reply sets it by default; only the status and the body are given.
Reply html(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// The reason is escaped because it can carry text from the request, such as the path in the 404
// replies.
Reply error_page(const Failure& failure) {
  return html(
      failure.status,
      page("camview: " + std::to_string(failure.status),
           "<h1>" + std::to_string(failure.status) + "</h1>\n<p class=\"error\">" +
               files::markup_escaped(failure.reason) + "</p>\n<p><a href=\"/\">The runs</a></p>"));
}

// Leaves the status at Reply's default. A non-empty `download` adds the header that has a browser
// save the body under that name instead of showing it. Some callers pass an empty body and fill in
// the body or the stream afterwards, once the data is known to be there.
Reply bytes(std::string type, std::string body, const std::string& download = "") {
  Reply reply;
  reply.type = std::move(type);
  reply.body = std::move(body);
  if (!download.empty()) {
    reply.headers.emplace_back("Content-Disposition", attachment(download));
  }
  return reply;
}

// A whole number within bounds, written plainly; nothing else.
std::optional<std::int64_t> number_of(const char* text, std::int64_t low, std::int64_t high) {
  if (text == nullptr) return std::nullopt;
  const std::string_view view(text);
  std::int64_t value = 0;
  // from_chars skips no spaces and takes no leading '+', and reports a number too large for 64
  // bits as a failure. It stops quietly at the first character that does not fit, so "12abc" gives
  // 12 with `end` at the 'a'; comparing `end` with the end of the text is what refuses it. A
  // leading '-' is accepted, as the turns need.
  const auto [end, failure] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (failure != std::errc() || end != view.data() + view.size() || view.empty())
    return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// A query argument that may be left out (then `absent`); a bad one is a Failure.
Failure argument(const Request& request, const char* name, std::int64_t low, std::int64_t high,
                 std::int64_t absent, std::int64_t* value) {
  // An empty value counts as left out, since a form sends its blank fields as "first=&last=".
  // `absent` is not held to the bounds: bars() passes 0 with a lowest value of 1, so 0 there can
  // only mean that nothing was given.
  const char* given = request.query(name);
  if (given == nullptr || *given == '\0') {
    *value = absent;
    return {};
  }
  const std::optional<std::int64_t> number = number_of(given, low, high);
  // On a bad number *value is left as it was; only the Failure may be used.
  if (!number) {
    return {400, std::string(name) + " must be a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high)};
  }
  *value = *number;
  return {};
}

// The view is written in one go after all four arguments have passed, so a Failure leaves *view
// unchanged. An argument left out is 0.
Failure view_of(const Request& request, View* view) {
  std::int64_t x = 0, y = 0, z = 0, scale = 0;
  if (Failure f = argument(request, "x", -kMostTurns, kMostTurns, 0, &x)) return f;
  if (Failure f = argument(request, "y", -kMostTurns, kMostTurns, 0, &y)) return f;
  if (Failure f = argument(request, "z", -kMostTurns, kMostTurns, 0, &z)) return f;
  if (Failure f = argument(request, "scale", -kMostScaleSteps, kMostScaleSteps, 0, &scale))
    return f;
  *view = {int(x), int(y), int(z), int(scale)};
  return {};
}

// A JSON string is UTF-8: a byte that is not is U+FFFD, as a browser would show it.
std::string json_text(std::string_view text) {
  std::string out = "\"";
  // The test for control characters below compares the byte as unsigned: where char is signed, the
  // bytes of a multi-byte character are negative and would otherwise be taken for controls.
  for (const char c : files::utf8_text(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_number(double value) {
  // JSON has no way to write NaN or an infinity, so a reader gets null, the same as for a value
  // that is not there.
  if (!std::isfinite(value)) return "null";
  char text[32];
  // Seventeen significant digits are enough for a double to be read back as exactly the same
  // value, at the price of 0.1 being written 0.10000000000000001. The longest such text is 24
  // characters, within the buffer.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The two optional values are written as null when they are not set, so their keys are there in
// either case. The strings go through json_text, which adds their quotes as well.
std::string facts_json(const RecordFacts& facts) {
  return "{\"number\":" + std::to_string(facts.number) +
         ",\"count\":" + std::to_string(facts.count) + ",\"read_at\":" + json_text(facts.read_at) +
         ",\"source\":" + json_text(facts.source) +
         ",\"sample_interval_s\":" + json_number(facts.sample_interval_s) +
         ",\"rate_hz\":" + (facts.rate_hz ? json_number(*facts.rate_hz) : "null") +
         ",\"rate\":" + json_text(facts.rate_text) + ",\"dead_fraction\":" +
         (facts.dead_fraction ? json_number(*facts.dead_fraction) : "null") +
         ",\"dead\":" + json_text(facts.dead_text) +
         ",\"being_written\":" + (facts.being_written ? "true" : "false") + "}";
}

// The unit changes at ten of the next one up, so small sizes keep their detail: 10239 is "10239
// B", 10240 is "10 KiB", and ten times 1024 KiB is "10.0 MiB".
std::string size_text(std::uint64_t size) {
  char text[32];
  if (size < 10 * 1024) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(size));
  } else if (size < 10 * 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.0f KiB", double(size) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", double(size) / (1024 * 1024));
  }
  return text;
}

// A count with its thousands set apart: "10,050".
std::string grouped(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is before the '2', with six left, and before the '5', with three left: "1,234,567". The test
    // on i keeps "123" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// Splits the path while it is still percent-encoded, so an encoded slash inside a name does not
// split it. The path must start with '/', which answer() has checked.
std::vector<std::string> segments_of(const std::string& path) {
  std::vector<std::string> segments;
  size_t at = 1;
  // The loop also runs when `at` equals the size, which gives a trailing slash an empty last
  // segment: "/run/a/" becomes "run", "a" and "". The empty part is then served as the run's page,
  // just as "/run/a" is.
  while (at <= path.size()) {
    const size_t slash = path.find('/', at);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    segments.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return segments;
}

// The name a path's segment carries, decoded once; a Failure, with its reason, when it could
// name no file of that kind here.
Failure name_of(const std::string& segment, FileKind kind, std::string* name) {
  *name = url_decoded(segment);
  // The check is made on the decoded name, because encoded dots or slashes pass the path tests in
  // answer() unseen. *name is set even when the name is refused.
  return name_refused(*name, kind);
}

// The view and scale controls and the record's number, as forms to this page.
std::string view_form(const std::string& action, const View& view, std::int64_t number) {
  std::string form = "<form method=\"get\" action=\"" + action + "\" id=\"view\">";
  // A browser replaces the query of a GET form's action with the form's own fields, so the record
  // has to travel as a hidden field. With number 0 there is none, and the page asked for next
  // shows the newest record again.
  if (number > 0) {
    form += "<input type=\"hidden\" name=\"record\" value=\"" + std::to_string(number) + "\">";
  }
  const struct {
    const char* name;
    const char* label;
    int value;
  } fields[] = {{"x", "turns about x", view.turn_x},
                {"y", "about y", view.turn_y},
                {"z", "about z", view.turn_z},
                {"scale", "bar scale doubled", view.scale}};
  for (const auto& field : fields) {
    form += std::string("<label>") + field.label + " <input type=\"number\" name=\"" + field.name +
            "\" value=\"" + std::to_string(field.value) + "\"></label> ";
  }
  return form + "<button>Draw</button></form>";
}

}  // namespace

// The folder, the readings and the live runs are held by reference and must outlive the Site.
Site::Site(const ServedFolder& folder, Readings& readings, LiveRuns& live,
           std::optional<std::string> token, std::string token_cookie)
    : folder_(folder),
      readings_(readings),
      live_(live),
      token_(std::move(token)),
      token_cookie_(std::move(token_cookie)) {}

namespace {

// Whether the Host a request names is this machine's loopback: a page of another site that
// has its name resolve to 127.0.0.1 names its own, and is refused, so that a server that asks
// no token is read by nobody but this machine's own browsers.
bool loopback_host(std::string_view host) {
  // An IPv6 address has colons of its own, so the bracketed form is handled before the port is cut
  // off at the first colon. In "[::1]:8080" the bracket closes at 4, the three characters between
  // are "::1", and a colon follows. Anything else after the bracket is refused.
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    return close != std::string_view::npos && host.substr(1, close - 1) == "::1" &&
           (close + 1 == host.size() || host[close + 1] == ':');
  }
  // Cuts off the port. Without a colon, find gives npos and the whole host is kept.
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // 127.0.0.0/8, written as four numbers.
  if (!host.starts_with("127.")) return false;
  // The "127." prefix alone would let through a name such as "127.example.com", so the rest may
  // hold only digits and dots.
  int dots = 0;
  for (const char c : host) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // Three dots, none at the end and no two together, leave exactly four non-empty numbers; "127.1"
  // is refused.
  return dots == 3 && !host.ends_with(".") && host.find("..") == std::string_view::npos;
}

}  // namespace

// Without a token this admits everyone; the Host check in answer() is then what limits who is
// served.
bool Site::admitted(const Request& request) const {
  if (!token_) return true;
  // Either credential that is right admits: a cookie left from before the token was changed
  // must not shut out the right token in a header.
  bool right = false;
  if (const char* cookie = request.cookie(token_cookie_.c_str())) {
    right = token_matches(*token_, cookie);
  }
  if (const char* authorization = request.header("Authorization")) {
    const std::string_view given(authorization);
    // The scheme must match exactly, with its one space. A shorter header gives a shorter prefix
    // that cannot be equal, so the second substr is never reached with a start past the end, where
    // it would throw.
    constexpr std::string_view kBearer = "Bearer ";
    right = right || (given.substr(0, kBearer.size()) == kBearer &&
                      token_matches(*token_, given.substr(kBearer.size())));
  }
  return right;
}

// The order of the checks matters: the shape of the path first, then the Host when there is no
// token, then the login routes, and only then the token, which guards all the routes after it.
Reply Site::answer(const Request& request) {
  const std::string& path = request.raw_path();
  // Any way of climbing or rooting a path is refused before it is looked at; a name in it
  // is decoded on its own, and looked at again as the name it is (name_of).
  if (path.empty() || path.front() != '/' || path.find('\\') != std::string::npos ||
      path.find("//") != std::string::npos || path.find("/./") != std::string::npos ||
      path.find("/../") != std::string::npos || path.ends_with("/.") || path.ends_with("/..")) {
    return plain_text(400, "400 a path here has no '.', '..', '//' or '\\' in it");
  }
  // Asked only when there is no token; a server with one may be reached under other names. A
  // request without a Host header is refused too.
  if (!token_) {
    const char* host = request.header("Host");
    if (host == nullptr || !loopback_host(host)) {
      return plain_text(403,
                        "403 this server answers only to its loopback address, as Host names it");
    }
  }
  // Served ahead of the token check, since a browser that has no cookie yet must be able to load
  // this page and its script. The token sits after the '#' of the address, a part browsers do not
  // send, so it takes a script to hand it over.
  if (path == "/login") {
    return html(200,
                "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                "<link rel=\"icon\" href=\"data:,\">"
                "<script src=\"/login.js\" defer></script><title>camview</title></head>"
                "<body><p id=\"status\">Checking the token…</p></body></html>\n");
  }
  if (path == "/login.js") return bytes("text/javascript; charset=utf-8", kLoginScript);
  // Takes the token in the same two ways as the other routes, through admitted(), and answers with
  // the cookie. Links, pictures and forms cannot set an Authorization header, so the cookie is
  // what lets a browser load them afterwards.
  if (path == "/login/check") {
    if (!token_) return plain_text(200, "this server needs no token");
    if (!admitted(request)) return plain_text(401, "401 not this server's token");
    // The cookie's name must be the one admitted() reads. Path=/ sends it to all routes, HttpOnly
    // hides it from scripts, and SameSite=Strict keeps it off requests that other sites start.
    // With no expiry given, it lasts for the browser's session.
    Reply reply = plain_text(200, "welcome");
    reply.headers.emplace_back("Set-Cookie", token_cookie_ + "=" + *token_ +
                                                 "; Path=/; HttpOnly; SameSite=Strict");
    return reply;
  }
  if (!admitted(request)) {
    // A page of its own, which asks for nothing the token guards.
    Reply refused = html(401,
                         "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                         "<link rel=\"icon\" href=\"data:,\"><title>camview: 401</title>"
                         "</head><body><h1>401</h1><p>This server needs its token: open the "
                         "address <code>/login#token=…</code> that its owner gave you.</p>"
                         "</body></html>\n");
    // Names the scheme that admitted() accepts in the Authorization header.
    refused.headers.emplace_back("WWW-Authenticate", "Bearer realm=\"camview\"");
    return refused;
  }
  if (path == "/") return index(request);
  if (path == "/events") {
    // Every run a browser's tabs follow, in one stream: a browser opens only a few
    // connections to one server, and a stream holds one for good.
    const std::vector<std::string> names = request.queries("run");
    if (names.empty() || names.size() > kMostRunsAStream) {
      return plain_text(400, "400 /events follows 1 to " + std::to_string(kMostRunsAStream) +
                                 " runs, each named by a run= argument");
    }
    // A name that could name no file is refused at once; one that names none is said in
    // the stream, as a run that cannot be followed.
    for (const std::string& name : names) {
      // Only status 400 stops the request here, and a single such name refuses the whole stream.
      if (const Failure refused = name_refused(name, FileKind::kRun); refused.status == 400)
        return plain_text(400, "400 " + refused.reason);
    }
    return events(request, names, true);
  }
  if (path == "/static/camview.js") return bytes("text/javascript; charset=utf-8", kPageScript);
  if (path == "/static/follow.js") return bytes("text/javascript; charset=utf-8", kFollowScript);
  if (path == "/static/camview.css") return bytes("text/css; charset=utf-8", kPageStyle);
  const std::vector<std::string> segments = segments_of(path);
  // Two segments are a page and three are a part of it. With any other number, or another first
  // word, the request falls through to the 404 at the end.
  if (segments.size() == 2 || segments.size() == 3) {
    const std::string part = segments.size() == 3 ? segments[2] : "";
    if (segments[0] == "run" || segments[0] == "record") {
      const FileKind kind = segments[0] == "run" ? FileKind::kRun : FileKind::kRecord;
      std::string name;
      if (Failure f = name_of(segments[1], kind, &name)) return error_page(f);
      return kind == FileKind::kRun ? run_route(request, name, part)
                                    : record_route(request, name, part);
    }
  }
  return error_page({404, "nothing is served at " + path});
}

// Whoever reads an event stream is a script, so a failure is plain text rather than a page. Once
// follow() succeeds, the reply carries the stream it filled in.
Reply Site::events(const Request& request, const std::vector<std::string>& names,
                   bool placed) {
  Reply reply;
  reply.type = "text/event-stream";
  if (Failure f = live_.follow(names, placed, request.head(), request.client_gone(), &reply.stream))
    return plain_text(f.status, f.reason);
  return reply;
}

Reply Site::index(const Request& request) {
  // Each kind paged by its own argument (runs=P, records=P), the other's page kept.
  std::int64_t pages[2] = {1, 1};
  if (Failure f = argument(request, "runs", 1, kLargestNumber, 1, &pages[0])) return error_page(f);
  if (Failure f = argument(request, "records", 1, kLargestNumber, 1, &pages[1]))
    return error_page(f);
  // The folder by its own name: where it lies on the machine is not the clients' business.
  const std::string& folder = folder_.folder();
  // Keeps what follows the last slash: "/data/runs" is shown as "runs". The root is let through
  // whole because the cut would leave nothing of it.
  const std::string shown = folder == "/" ? folder : folder.substr(folder.rfind('/') + 1);
  std::string body = "<h1>camview runs in " + files::markup_escaped(shown) + "</h1>\n";
  const struct {
    FileKind kind;
    const char* title;
    const char* counted;  // as the paging counts them
    const char* route;
  } kinds[] = {{FileKind::kRun, "Runs", "runs", "/run/"},
               {FileKind::kRecord, "Records", "records", "/record/"}};
  // k picks both the kind and its entry in `pages`, so the two arrays must keep the same order,
  // runs before records.
  for (int k = 0; k < 2; ++k) {
    const auto& kind = kinds[k];
    bool cut = false;
    const std::vector<std::string> names = folder_.names(kind.kind, &cut);
    // Said once: the files looked at are the same for both kinds.
    if (cut && k == 0) {
      body += "<p class=\"error\">The folder holds more than " + grouped(kMostLooked) +
              " files: those past the first " + grouped(kMostLooked) + " are not looked at.</p>\n";
    }
    // An empty list of records is left out altogether, while an empty list of runs still gets its
    // heading and "None yet."
    if (names.empty() && kind.kind == FileKind::kRecord) continue;
    body += std::string("<h2>") + kind.title + "</h2>\n";
    if (names.empty()) {
      body += "<p>None yet.</p>\n";
      continue;
    }
    const std::int64_t count = std::int64_t(names.size());
    // Rounds up: 1001 names make (1001 + 499) / 500 = 3 pages. The empty list has been dealt with
    // above, so there is at least one page.
    const std::int64_t last_page = (count + kFilesAPage - 1) / kFilesAPage;
    // A page past the end shows the last one instead of an error. With 1001 names, runs=9 becomes
    // page 3, where first is 1000 and past is 1001, so a single row is shown.
    const std::int64_t page_number = std::min(pages[k], last_page);
    const std::int64_t first = (page_number - 1) * kFilesAPage;
    const std::int64_t past = std::min(count, first + kFilesAPage);
    if (last_page > 1) {
      const auto to = [&](std::int64_t p) {
        // Changes only this kind's page and keeps the other as the request gave it. The address is
        // escaped for the '&' between its arguments.
        std::int64_t at[2] = {pages[0], pages[1]};
        at[k] = p;
        return files::markup_escaped("/?runs=" + std::to_string(at[0]) +
                                     "&records=" + std::to_string(at[1]));
      };
      const std::string id = std::string(kind.counted) + "-";
      std::string said = std::string(kind.counted) + " " + grouped(first + 1) + "–" +
                         grouped(past) + " of " + grouped(count);
      if (page_number > 1) {
        said += " · <a id=\"" + id + "previous\" href=\"" + to(page_number - 1) +
                "\">Previous</a>";
      }
      if (page_number < last_page) {
        said += " · <a id=\"" + id + "next\" href=\"" + to(page_number + 1) + "\">Next</a>";
      }
      body += "<p id=\"" + id + "pages\">" + said + "</p>\n";
    }
    body +=
        "<table><tr><th>Name</th><th>Size</th><th>Records</th><th>First read</th>"
        "<th>Last read</th><th>Being written</th></tr>\n";
    for (std::int64_t i = first; i < past; ++i) {
      const std::string& name = names[size_t(i)];
      // Summaries are asked for only for the names on this page, so one request needs at most
      // kFilesAPage of them for a kind, however many files there are.
      const FileSummary summary = readings_.summary(name, kind.kind);
      body += "<tr><td><a href=\"" + std::string(kind.route) + url_encoded(name) + "\">" +
              files::markup_escaped(name) + "</a></td>" + "<td class=\"number\">" +
              size_text(summary.size) + "</td>";
      if (!summary.error.empty()) {
        // The message spans the four columns after the name and the size. One file that fails
        // costs its own row, not the page.
        body += "<td colspan=\"4\" class=\"error\">" + files::markup_escaped(summary.error) +
                "</td></tr>\n";
        continue;
      }
      body += "<td class=\"number\">" + std::to_string(summary.records) + "</td><td>" +
              summary.first_read + "</td><td>" + summary.last_read + "</td><td>" +
              (summary.being_written ? "yes" : "no") + "</td></tr>\n";
    }
    body += "</table>\n";
  }
  return html(200, page("camview runs", body));
}

Reply Site::run_route(const Request& request, const std::string& name, const std::string& part) {
  std::int64_t number = 0;
  // The record and the view are checked before the part is looked at, so a bad one is refused even
  // for a part that does not use it. 0, the value when it is left out, stands for the newest
  // record.
  if (Failure f = argument(request, "record", 0, kLargestNumber, 0, &number)) return error_page(f);
  View view;
  if (Failure f = view_of(request, &view)) return error_page(f);
  if (part.empty()) return run_page(name, number, view);
  if (part == "events") return events(request, {name}, false);
  if (part == "facts") {
    RecordFacts facts;
    if (Failure f = readings_.facts(name, FileKind::kRun, number, &facts))
      return plain_text(f.status, f.reason);
    return bytes("application/json", facts_json(facts));
  }
  if (part == "timemaps.svg") {
    std::int64_t last = 0;
    std::string svg;
    if (Failure f = argument(request, "last", 1, kMostMaps, kDefaultMaps, &last))
      return plain_text(f.status, f.reason);
    if (Failure f = readings_.run_figure_svg(name, last, &svg))
      return plain_text(f.status, f.reason);
    return bytes("image/svg+xml", std::move(svg));
  }
  if (part == "bars.csv" || part == "bars.h5") return bars(request, name, part == "bars.csv");
  // No reply means the part is unknown and leads to the 404 below; a record that failed comes back
  // as a reply that carries its error.
  if (std::optional<Reply> reply = record_part(name, FileKind::kRun, number, view, part))
    return std::move(*reply);
  return error_page({404, "nothing is served at " + request.raw_path()});
}

Reply Site::run_page(const std::string& name, std::int64_t number, const View& view) {
  RecordFacts facts;
  const Failure failure = readings_.facts(name, FileKind::kRun, number, &facts);
  // A run without records still has its page when no number was asked for. Asking such a run for a
  // record by its number is an error.
  const bool none = failure.no_record_yet && number == 0;
  // A record that cannot be read still has its page: the reason in place of its chart, and
  // the way to the run's other records. Asked for by its number, the page says so by its
  // status; as the newest, it is the run's page.
  const bool unreadable = failure.status == 422 && facts.count > 0;
  if (failure && !none && !unreadable) return error_page(failure);
  const bool drawn = !failure;
  const std::string base = "/run/" + url_encoded(name);
  const std::string at = base + "?record=";
  const std::string shown = std::to_string(facts.number);
  const std::string query = files::markup_escaped(view.query());
  // `query` is already escaped and follows straight on the record's number, so moving between
  // records keeps the view.
  const auto link = [&](const char* id, std::int64_t record, const char* text) {
    return std::string("<a id=\"") + id + "\" href=\"" + at + std::to_string(record) + query +
           "\">" + text + "</a>";
  };
  std::string body =
      "<h1>" + files::markup_escaped(name) + "</h1>\n<p><a href=\"/\">All runs</a></p>\n<nav>";
  // Held to the ends of the run: on record 1 Previous stays at 1, and on the last record Next
  // stays at the count.
  body += link("first", 1, "First") +
          link("previous", std::max<std::int64_t>(1, facts.number - 1), "Previous") +
          link("next", std::min(facts.count, facts.number + 1), "Next") +
          link("last", facts.count, "Last");
  body += "<a id=\"newest\" href=\"" + base + (query.empty() ? "" : "?" + query.substr(1)) +
          "\">Follow the newest</a><form method=\"get\" action=\"" + base +
          "\"><label>Record <input id=\"number\" type=\"number\" name=\"record\" min=\"1\" "
          "max=\"" +
          std::to_string(facts.count) + "\" value=\"" + shown +
          "\"></label> <button>Show</button></form></nav>\n";
  body += "<p id=\"position\">" +
          (none ? std::string("no record yet")
                : "record " + shown + " of " + std::to_string(facts.count)) +
          "</p>\n<dl><dt>Read</dt><dd id=\"read-at\">" + facts.read_at +
          "</dd><dt>Rate</dt><dd id=\"rate\">" + facts.rate_text +
          "</dd><dt>Dead time</dt><dd id=\"dead\">" + facts.dead_text +
          "</dd><dt>Run</dt><dd id=\"writing\">" +
          (facts.being_written ? "being written" : "not being written") +
          "</dd></dl>\n<p id=\"stream\" class=\"error\" hidden></p>\n";
  // The paragraph is in the page either way, hidden when there is nothing to say. Both branches
  // supply the '>' that closes its opening tag.
  body += "<p id=\"unreadable\" class=\"error\"" +
          (unreadable ? ">Record " + shown + " cannot be read: " +
                            files::markup_escaped(failure.reason)
                      : std::string(" hidden>")) +
          "</p>\n";
  // The picture is asked for by the number in the facts, not by 0, so it matches the text beside
  // it even if another record arrives in between. An unreadable record gets a hidden image and an
  // empty run one without a source, so no request is made that would fail.
  body += "<img id=\"chart\" width=\"640\" height=\"480\" alt=\"the chart of the record\"" +
          (drawn ? " src=\"" + base + "/picture.png?record=" + shown + query + "\""
                 : std::string(unreadable ? " hidden" : "")) +
          ">\n";
  // Passes the number as asked for, not the one shown: a page that follows the newest still does
  // so after its view is redrawn.
  body += view_form(base, view, number) + "\n";
  body += "<p><a id=\"record-figure\" href=\"" + base + "/figure.svg?record=" + shown + query +
          "\">The record's figure (SVG)</a> · <a id=\"record-file\" href=\"" + base +
          "/record.rec?record=" + shown + "\">The record (.rec)</a></p>\n";
  // One form serves both formats: the second button's formaction takes the place of the form's
  // action. Fields left blank reach bars() as 0.
  body += "<form method=\"get\" action=\"" + base +
          "/bars.csv\">The bars of records "
          "<input type=\"number\" name=\"first\" min=\"1\"> to <input type=\"number\" "
          "name=\"last\" min=\"1\"> <button>CSV</button> <button formaction=\"" +
          base + "/bars.h5\">HDF5</button></form>\n";
  body +=
      "<h2>The run's last records</h2>\n<img id=\"timemaps\" alt=\"time maps of the run's last "
      "records\"" +
      (none ? std::string() : " src=\"" + base + "/timemaps.svg\"") + ">\n";
  // The run's name as its links carry it: the page's script puts it in URLs as it is.
  const std::string attributes = " data-run=\"" + url_encoded(name) + "\" data-record=\"" +
                                 shown + "\" data-count=\"" + std::to_string(facts.count) +
                                 "\" data-follow=\"" + (number == 0 ? "1" : "0") +
                                 "\" data-view=\"" + query + "\"";
  return html(unreadable && number > 0 ? 422 : 200, page(name, body, attributes));
}

Reply Site::bars(const Request& request, const std::string& name, bool csv) {
  std::int64_t first = 0, last = 0;
  if (Failure f = argument(request, "first", 1, kLargestNumber, 0, &first))
    return plain_text(f.status, f.reason);
  if (Failure f = argument(request, "last", 1, kLargestNumber, 0, &last))
    return plain_text(f.status, f.reason);
  // Replaces the last three characters of the name, so "abc.h5" gives "abc-bars.csv" or
  // "abc-bars.h5".
  const std::string stem = name.substr(0, name.size() - 3) + "-bars";
  Reply reply = bytes(csv ? "text/csv; charset=utf-8" : "application/x-hdf5", "",
                      stem + (csv ? ".csv" : ".h5"));
  // The headers are prepared first and the table is written to the reply's stream. On a Failure
  // that reply is dropped, so the error is not offered as a download.
  if (Failure f =
          readings_.bars(name, first, last, csv ? Table::kBarsCsv : Table::kBarsH5, &reply.stream))
    return plain_text(f.status, f.reason);
  return reply;
}

// Three outcomes: nothing for a part it does not know, a plain text error when the reading failed,
// or the finished reply. Callers try it first and treat only the first outcome as "not found".
std::optional<Reply> Site::record_part(const std::string& name, FileKind kind,
                                       std::int64_t number, const View& view,
                                       const std::string& part) {
  std::string body;
  Failure failure;
  Reply reply;
  if (part == "picture.png") {
    failure = readings_.picture_png(name, kind, number, view, &body);
    reply = bytes("image/png", "");
  } else if (part == "figure.svg") {
    failure = readings_.figure_svg(name, kind, number, view, &body);
    reply = bytes("image/svg+xml", "");
  } else if (part == "record.rec") {
    std::string file_name;
    // Must run before bytes() below, because it is this call that sets the file name the download
    // header carries.
    failure = readings_.record_file(name, kind, number, &body, &file_name);
    reply = bytes("text/plain; charset=utf-8", "", file_name);
  } else {
    return std::nullopt;
  }
  if (failure) return plain_text(failure.status, failure.reason);
  // The body is moved in only after the failure check, so a partly made one is never sent.
  reply.body = std::move(body);
  return reply;
}

Reply Site::record_route(const Request& request, const std::string& name, const std::string& part) {
  View view;
  if (Failure f = view_of(request, &view)) return error_page(f);
  // A record file is read as a run of one, so its record is number 1 throughout this route.
  if (std::optional<Reply> reply = record_part(name, FileKind::kRecord, 1, view, part))
    return std::move(*reply);
  if (!part.empty()) return error_page({404, "nothing is served at " + request.raw_path()});
  RecordFacts facts;
  if (Failure f = readings_.facts(name, FileKind::kRecord, 1, &facts)) return error_page(f);
  const std::string base = "/record/" + url_encoded(name);
  // The query is written to follow "?record=K", so it starts with '&'. Nothing comes before it
  // here, and that first character gives way to '?' before escaping, while it is still a single
  // character.
  const std::string query =
      view.query().empty() ? "" : "?" + files::markup_escaped(view.query().substr(1));
  const std::string body =
      "<h1>" + files::markup_escaped(name) +
      "</h1>\n<p><a href=\"/\">All runs</a></p>\n<dl><dt>Read</dt><dd id=\"read-at\">" +
      facts.read_at + "</dd><dt>Source</dt><dd>" + files::markup_escaped(facts.source) +
      "</dd></dl>\n<img id=\"chart\" width=\"640\" height=\"480\" alt=\"the chart of the "
      "record\" src=\"" +
      base + "/picture.png" + query + "\">\n" + view_form(base, view, 0) + "\n<p><a href=\"" +
      base + "/figure.svg" + query + "\">The record's figure (SVG)</a> · <a href=\"" + base +
      "/record.rec\">The record (.rec)</a></p>\n";
  return html(200, page(name, body));
}

}  // namespace serve
