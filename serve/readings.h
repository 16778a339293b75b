#pragma once
// Everything camview-serve reads from its files and makes of them: the facts of runs and
// records, the chart's picture as camview-render draws it, the report figures, the tables.
// Many requests read at once: the runs are held open between them (open_runs.h), the tables
// are streamed as they are computed (table_stream.h), and what is made is written to
// memory, never a file. Pictures already made are kept, by what the file holds, the record
// and the view, and one asked for by many at once is made once.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_sink.h"
#include "reading/record_picture.h"
#include "reading/view.h"
#include "raster/framebuffer.h"
#include "records/record_file.h"
#include "serve/failure.h"
#include "serve/http_server.h"
#include "serve/open_runs.h"
#include "serve/served_folder.h"

namespace serve {

// The view a picture is drawn with (reading/view.h).
using reading::kMostScaleSteps;
using reading::kMostTurns;
using reading::View;

struct FileSummary {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t records = 0;
  std::string first_read, last_read;  // empty when there are none
  bool being_written = false;
  std::string error;  // why it cannot be read; then only the name and size hold
};

struct RecordFacts {
  std::int64_t number = 0;  // from 1
  std::int64_t count = 0;   // records in the run (1 for a record file)
  std::string read_at;
  std::string source;
  double sample_interval_s = 0;  // 0 when not known
  // Records a second over the last second to this record, and the share of the run's time
  // up to it that no record covers (runs/run_facts.h); none when not known. With the one
  // wording of each.
  std::optional<double> rate_hz, dead_fraction;
  std::string rate_text = "not known", dead_text = "not known";
  bool being_written = false;
};

enum class Table { kBarsCsv, kBarsH5 };

class Readings {
 public:
  // `scratch` is a private folder for the one table the HDF5 library must write as a file.
  Readings(const ServedFolder& folder, OpenRuns& runs, std::string scratch);

  FileSummary summary(std::string_view name, FileKind kind);
  // Record `number` (from 1; 0: the last) of a run, or the record of a record file; when it
  // cannot be read, *facts still holds what is known (the run's count, the record's number).
  Failure facts(std::string_view name, FileKind kind, std::int64_t number, RecordFacts* facts);
  Failure picture_png(std::string_view name, FileKind kind, std::int64_t number, const View& view,
                      std::string* png);
  Failure figure_svg(std::string_view name, FileKind kind, std::int64_t number, const View& view,
                     std::string* svg);
  Failure record_file(std::string_view name, FileKind kind, std::int64_t number, std::string* text,
                      std::string* file_name);
  // The time maps of the run's last `last` records.
  Failure run_figure_svg(std::string_view name, std::int64_t last, std::string* svg);
  // The bars of records first to last (from 1; 0: open at that end), streamed.
  Failure bars(std::string_view name, std::int64_t first, std::int64_t last, Table table,
               Stream* stream);

 private:
  struct Loaded {
    HeldFile file;
    std::shared_ptr<OpenRun> run;  // of a run
    records::Record record;
    RecordFacts facts;
  };
  Failure load(std::string_view name, FileKind kind, std::int64_t number, Loaded* loaded);
  // The record drawn in the view as the render tool draws it, in a state of its own, then
  // written by `fill` (from the picture, or from the record and view the drawing leaves),
  // the bytes kept for the next asker of the same.
  Failure drawn(
      std::string_view name, FileKind kind, std::int64_t number, const View& view,
      const std::string& stem,
      const std::function<std::string(files::ByteSink&, const reading::RecordPicture&)>& fill,
      std::string* bytes);
  std::optional<std::string> cached(const std::string& key);
  void keep(const std::string& key, const std::string& bytes);

  const ServedFolder& folder_;
  std::string scratch_;
  OpenRuns& runs_;
  std::mutex made_mutex_;  // the scratch files' numbers and the pictures kept
  std::uint64_t made_ = 0;
  std::list<std::string> order_;  // keys, oldest first
  std::map<std::string, std::string> kept_;
  // A picture or figure being made, which its other askers wait for.
  struct Making {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Failure failure;
    std::string bytes;
  };
  std::map<std::string, std::shared_ptr<Making>> making_;  // under made_mutex_
  std::map<std::string, FileSummary> summaries_;  // by name and what the file holds
};

}  // namespace serve
