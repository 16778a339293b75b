#pragma once
// What camview-serve answers: its routes, the token every one of them asks for when the
// server has one, and the pages.
// A NAME is percent-encoded (url_text.h): the folder's files may have any name.
//   /?runs=P&records=P                     the runs and records of the folder, page P of each
//   /run/NAME?record=K&x=&y=&z=&scale=     a run's page (no record: the newest, followed)
//   /run/NAME/events                       its live count of records (Server-Sent Events)
//   /events?run=NAME&run=NAME...           the same of several runs in one stream
//   /run/NAME/facts?record=K               record K's facts, as JSON
//   /run/NAME/picture.png?record=K&...     the chart as camview-render draws it
//   /run/NAME/figure.svg?record=K&...      the record's report figure
//   /run/NAME/record.rec?record=K          the record as a record file
//   /run/NAME/timemaps.svg?last=M          the run's figure of its last M records
//   /run/NAME/bars.csv|bars.h5?first=&last= the bars of a range of records
//   /record/NAME[/picture.png|/figure.svg|/record.rec]   the same of a record file
//   /login, /login.js, /login/check        the token's handing over

#include <optional>
#include <string>
#include <vector>

#include "serve/http_server.h"
#include "serve/live_runs.h"
#include "serve/readings.h"
#include "serve/served_folder.h"

namespace serve {

// The runs one stream of /events may follow.
inline constexpr size_t kMostRunsAStream = 64;

class Site {
 public:
  // With a token, every route but the handing over of the token asks for it; it is kept
  // in the cookie `token_cookie` names.
  Site(const ServedFolder& folder, Readings& readings, LiveRuns& live,
       std::optional<std::string> token, std::string token_cookie);
  Reply answer(const Request& request);

 private:
  bool admitted(const Request& request) const;
  Reply index(const Request& request);
  // The runs' live counts; `placed`, each event names its run by its place in `names`.
  Reply events(const Request& request, const std::vector<std::string>& names, bool placed);
  Reply run_route(const Request& request, const std::string& name, const std::string& part);
  // The run's page at record `number` (0: its newest, followed).
  Reply run_page(const std::string& name, std::int64_t number, const View& view);
  Reply bars(const Request& request, const std::string& name, bool csv);
  // A record's picture, figure or record file, of a run or a record file; nothing for a
  // part that is none of them.
  std::optional<Reply> record_part(const std::string& name, FileKind kind, std::int64_t number,
                                   const View& view, const std::string& part);
  Reply record_route(const Request& request, const std::string& name, const std::string& part);

  const ServedFolder& folder_;
  Readings& readings_;
  LiveRuns& live_;
  std::optional<std::string> token_;
  std::string token_cookie_;
};

}  // namespace serve
