/*
 * Reads records and runs for the server's answers: their facts, pictures and figures as bytes, and
 * tables as streams. Most requests for one record go through load, which holds the file and reads
 * the record; drawn builds on it, keeping what was made and letting simultaneous requests for the
 * same bytes share one drawing. Cache keys include what the held file says of its contents, so a
 * changed file is made anew under another key. made_mutex_ guards the caches, the drawings under
 * way and the scratch file counter, and is let go before anything is drawn.
 */
#include "serve/readings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "chart/bars.h"
#include "reading/record_picture.h"
#include "raster/png_writer.h"
#include "records/record_header.h"
#include "report/figure.h"
#include "report/run_figure.h"
#include "run_table/run_table.h"
#include "runs/run_facts.h"
#include "runs/run_writer.h"
#include "serve/table_stream.h"

namespace serve {

namespace {

// Pictures and figures kept, the newest.
constexpr size_t kMostKept = 256;
// The longest picture or figure made in memory.
constexpr size_t kLongestMade = size_t{64} << 20;
// The index's facts of runs kept, by what their files hold.
constexpr size_t kMostSummaries = 20000;

// Takes nanoseconds since the system clock's epoch. The clock's tick may be coarser than that, so
// the cast drops what does not fit.
std::string iso_of(std::int64_t ns) {
  using namespace std::chrono;
  return records::iso_time(
      system_clock::time_point(duration_cast<system_clock::duration>(nanoseconds(ns))));
}

// The one file HDF5 must fill by its name: a scratch file, never synced (it goes to the
// client, not to keep), gone once its bytes are sent.
class ScratchFile final : public files::ByteSink {
 public:
  ScratchFile(std::string path, std::string name)
      : path_(std::move(path)), name_(std::move(name)) {}
  // Covers the ways out that never reach send, such as a table that failed. After send the name is
  // already gone and this finds nothing to remove.
  ~ScratchFile() override { ::unlink(path_.c_str()); }
  // Takes no bytes: whoever fills this sink must write to temporary_path() instead.
  bool write(const void*, size_t) override {
    error_ = "cannot write " + name_ + ": its library fills it by name";
    return false;
  }
  const std::string& error() const override { return error_; }
  // The name the client knows, for messages; the true place on disk is temporary_path().
  const std::string& path() const override { return name_; }
  const std::string& temporary_path() const override { return path_; }
  // Its bytes into `out`, a block at a time.
  bool send(files::ByteSink& out) {
    // Once the file is open its name can go: the bytes last until the descriptor is closed, and
    // nothing is left behind if the sending is cut short.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::unlink(path_.c_str());
    std::string block(size_t{64} << 10, '\0');
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0) {
      if (!out.write(block.data(), size_t(got))) break;
    }
    ::close(fd);
    // `got` is 0 only when the file was read to its end. A failed read leaves -1 and a refused
    // write leaves the size of its block, so both give false.
    return got == 0 && out.ok();
  }

 private:
  std::string path_, name_, error_;
};

}  // namespace

Readings::Readings(const ServedFolder& folder, OpenRuns& runs, std::string scratch)
    : folder_(folder), scratch_(std::move(scratch)), runs_(runs) {}

// Failures are put into the summary's own error, so that the caller still has an entry with the
// file's name to show.
FileSummary Readings::summary(std::string_view name, FileKind kind) {
  FileSummary summary;
  summary.name = std::string(name);
  std::string error;
  std::optional<HeldFile> held = folder_.open_file(name, kind, &error);
  if (!held) {
    summary.error = error;
    return summary;
  }
  const std::string key = std::string(name) + " " + held->contents();
  {
    const std::lock_guard lock(made_mutex_);
    if (const auto found = summaries_.find(key); found != summaries_.end()) {
      summary = found->second;
      // Asked afresh, as the kept answer dates from when the summary was made.
      if (kind == FileKind::kRun) summary.being_written = runs::being_written(held->fd());
      return summary;
    }
  }
  summary.size = held->size();
  if (kind == FileKind::kRecord) {
    const std::optional<records::Record> record = records::read_record_file(held->path(), &error);
    if (!record) {
      summary.error = named(error, held->path(), name);
    } else {
      summary.records = 1;
      summary.first_read = summary.last_read = records::iso_time(record->info.read_at);
    }
  } else {
    // Opened for the index alone, not kept: a folder of thousands of runs would crowd out
    // those being read.
    summary.being_written = runs::being_written(held->fd());
    runs::RunFile run;
    std::vector<std::int64_t> times;
    // Cleared so that a value left by an earlier call is not taken for a want of descriptors when
    // the open fails.
    errno = 0;
    if (!run.open(held->path(), &error, std::string(name))) {
      // The server's want of descriptors is not the file's fault.
      summary.error = errno == EMFILE || errno == ENFILE
                          ? "the server has no file descriptor free just now: try again"
                          : named(error, held->path(), name);
    } else if (summary.records = run.count(); summary.records > 0) {
      // Both calls fill the same list, which must end with two times. Indexes count from 0, so a
      // run of one record reads index 0 twice and its first and last times are equal; an empty run
      // skips this and has neither time, without an error.
      if (!run.read_times(0, 1, &times, &error) ||
          !run.read_times(summary.records - 1, 1, &times, &error) || times.size() != 2) {
        summary.error = named(error, held->path(), name);
      } else {
        summary.first_read = iso_of(times[0]);
        summary.last_read = iso_of(times[1]);
      }
    }
  }
  // A failure is read again next time: it may have been the server's, not the file's.
  if (!summary.error.empty()) return summary;
  // The lock was not held during the reading, so two requests may have summarised the same file;
  // the later one simply replaces the entry.
  const std::lock_guard lock(made_mutex_);
  // Entries for earlier contents of a file are never looked up again but stay until this. Emptying
  // the whole map costs only a new reading of each file.
  if (summaries_.size() >= kMostSummaries) summaries_.clear();
  summaries_[key] = summary;
  return summary;
}

// Record numbers count from 1, and 0 asks a run for its newest record. On failure `loaded` keeps
// what was filled in so far, which facts passes on.
Failure Readings::load(std::string_view name, FileKind kind, std::int64_t number, Loaded* loaded) {
  std::string error;
  RecordFacts& facts = loaded->facts;
  if (kind == FileKind::kRecord) {
    std::optional<HeldFile> held = folder_.open_file(name, kind, &error);
    if (!held) return {404, error};
    // Moved into `loaded` before the path is taken, so that the file stays held while it is read
    // and for as long as the caller keeps `loaded`.
    loaded->file = std::move(*held);
    const std::string path = loaded->file.path();
    if (number > 1)
      return {404,
              std::string(name) + " is one record: there is no record " + std::to_string(number)};
    std::optional<records::Record> record = records::read_record_file(path, &error);
    if (!record) return {422, named(error, path, name)};
    loaded->record = std::move(*record);
    facts.number = facts.count = 1;
  } else {
    OpenRuns::Opened opened;
    if (Failure failure = runs_.open(name, &opened)) return failure;
    loaded->file = std::move(opened.held);
    // Sharing the run keeps it open for this request even if OpenRuns drops it meanwhile to make
    // room.
    loaded->run = opened.run;
    runs::RunFile& run = loaded->run->file;
    const std::string& path = run.path();
    // Counted once: the checks, the messages and the choice of the newest record all use this
    // number, even if a writer adds records meanwhile.
    facts.count = run.count();
    if (facts.count == 0) return {404, std::string(name) + " holds no record yet", true};
    if (number < 0 || number > facts.count) {
      return {404, std::string(name) + " has " + std::to_string(facts.count) +
                       " records: there is no record " + std::to_string(number)};
    }
    // With 12 records, 0 becomes 12 and the record read is at index 11.
    facts.number = number == 0 ? facts.count : number;
    if (!run.read(facts.number - 1, &loaded->record, &error)) {
      return {422, named(error, path, name)};
    }
    runs::Timing timing;
    // Asked up to the record shown, not to the end of the run, so the rate and dead fraction
    // belong to that record's place in it.
    if (!loaded->run->timing->up_to(run, facts.number, &timing, &error)) {
      return {422, named(error, path, name)};
    }
    facts.rate_hz = timing.rate_hz;
    facts.dead_fraction = timing.dead_fraction;
    // Either figure may be missing; its text is then left as it was.
    if (facts.rate_hz) facts.rate_text = runs::rate_text(*facts.rate_hz);
    if (facts.dead_fraction) facts.dead_text = runs::dead_text(*facts.dead_fraction);
    facts.being_written = opened.being_written;
  }
  const RecordInfo& info = loaded->record.info;
  facts.read_at = records::iso_time(info.read_at);
  facts.source = records::source_name(info.source);
  facts.sample_interval_s = info.sample_interval_s;
  return {};
}

// Goes through the whole of load, so the record is really read and a damaged one is reported here
// too.
Failure Readings::facts(std::string_view name, FileKind kind, std::int64_t number,
                        RecordFacts* facts) {
  Loaded loaded;
  const Failure failure = load(name, kind, number, &loaded);
  // What is known of a record that cannot be read (the run's count, its number) too.
  *facts = loaded.facts;
  return failure;
}

// Gives a copy, so the bytes stay good after the lock is let go and the entry is dropped. A hit
// does not renew the entry's place in the order.
std::optional<std::string> Readings::cached(const std::string& key) {
  const std::lock_guard lock(made_mutex_);
  const auto found = kept_.find(key);
  if (found == kept_.end()) return std::nullopt;
  return found->second;
}

void Readings::keep(const std::string& key, const std::string& bytes) {
  const std::lock_guard lock(made_mutex_);
  // A key already kept stays with its first bytes and is not queued again; otherwise order_ would
  // hold it twice and no longer match kept_.
  if (kept_.emplace(key, bytes).second) order_.push_back(key);
  // The oldest made goes first, however often it was asked for: the 257th entry pushes out the
  // 1st.
  while (order_.size() > kMostKept) {
    kept_.erase(order_.front());
    order_.pop_front();
  }
}

// Looks for the bytes in kept_, then for a drawing under way in making_, and only then draws.
// `fill` writes the result into the sink and returns the reason it failed, empty when it did not.
Failure Readings::drawn(
    std::string_view name, FileKind kind, std::int64_t number, const View& view,
    const std::string& stem,
    const std::function<std::string(files::ByteSink&, const reading::RecordPicture&)>& fill,
    std::string* bytes) {
  Loaded loaded;
  if (Failure failure = load(name, kind, number, &loaded)) return failure;
  // Keyed on what changes with the file's contents: a run or record rewritten in place
  // keeps its inode, not its size and times.
  const std::string key = stem + " " + loaded.file.contents() + " " + std::string(name) + " " +
                          std::to_string(loaded.facts.number) + " " + view.keys();
  // A new record's picture is asked for by every follower at once: the first asker draws
  // and compresses it, the others wait for its bytes.
  std::shared_ptr<Making> making;
  bool mine = false;
  {
    // Both maps are looked at under one lock. The maker adds to kept_ before it leaves making_, so
    // a request arriving in between finds the key in at least one of them and does not draw again.
    const std::lock_guard lock(made_mutex_);
    if (const auto found = kept_.find(key); found != kept_.end()) {
      *bytes = found->second;
      return {};
    }
    // The first to ask finds an empty slot, fills it and becomes the maker. The reference is good
    // only under the lock, so the pointer is copied out; that copy also keeps the Making alive
    // after the maker erases the entry.
    std::shared_ptr<Making>& slot = making_[key];
    mine = slot == nullptr;
    if (mine) slot = std::make_shared<Making>();
    making = slot;
  }
  if (!mine) {
    std::unique_lock lock(making->mutex);
    // The test of `done` covers a maker that finished before this wait began, whose notification
    // would otherwise be missed.
    making->finished.wait(lock, [&] { return making->done; });
    *bytes = making->bytes;
    // Those who waited share the maker's failure as well as its bytes.
    return making->failure;
  }
  Failure failure;
  std::string made;
  // The chart is drawn by the old program over a state of the drawing's own, which the
  // figure then reads: many drawings at once share nothing.
  reading::RecordPicture picture;
  std::string error;
  // A drawing that fails is answered 400, as the keys come from the view asked for; a failure to
  // write the result is the server's, 500.
  if (!picture.draw(loaded.record, view.keys(), &error)) {
    failure = {400, error};
  } else {
    files::MemorySink out(stem, kLongestMade);
    if (std::string why = fill(out, picture); !why.empty()) {
      failure = {500, why};
    } else {
      made = out.take();
      // Only a success is kept: after a failure the next request draws again.
      keep(key, made);
    }
  }
  {
    const std::lock_guard lock(made_mutex_);
    // Those already waiting hold the Making themselves, so removing it here does not disturb them.
    // From now on a new request finds the kept bytes or, after a failure, starts its own drawing.
    making_.erase(key);
  }
  {
    // The result is set together with `done` under the lock, so a waiter that sees `done` sees all
    // of it. The bytes are copied here because `made` is moved to this caller afterwards.
    const std::lock_guard lock(making->mutex);
    making->done = true;
    making->failure = failure;
    making->bytes = made;
  }
  making->finished.notify_all();
  *bytes = std::move(made);
  return failure;
}

Failure Readings::picture_png(std::string_view name, FileKind kind, std::int64_t number,
                              const View& view, std::string* png) {
  // The stem also begins the cache key, which keeps a record's picture apart from its figure in
  // the same view.
  return drawn(
      name, kind, number, view, "picture.png",
      [](files::ByteSink& out, const reading::RecordPicture& drawn) {
        return raster::write_png(out, drawn.picture(), raster::kMinPngScale);
      },
      png);
}

Failure Readings::figure_svg(std::string_view name, FileKind kind, std::int64_t number,
                             const View& view, std::string* svg) {
  // The figure is of the record and the view as the drawing leaves them.
  return drawn(
      name, kind, number, view, "figure.svg",
      [](files::ByteSink& out, const reading::RecordPicture& drawn) {
        // `why` carries the failure back; drawn takes an empty one for success.
        std::string why;
        report::write_figure(drawn.state(), out, report::FigureFormat::kSvg, 0, &why);
        return why;
      },
      svg);
}

Failure Readings::record_file(std::string_view name, FileKind kind, std::int64_t number,
                              std::string* text, std::string* file_name) {
  Loaded loaded;
  if (Failure failure = load(name, kind, number, &loaded)) return failure;
  *text = records::record_text(loaded.record);
  // The name without its extension; a name with no dot is kept whole.
  std::string stem(name.substr(0, name.rfind('.')));
  // Uses the number load settled on, not the one asked for: a request for 0 on a run of 12 records
  // gives a name ending in "-record-12".
  if (kind == FileKind::kRun) stem += "-record-" + std::to_string(loaded.facts.number);
  *file_name = stem + records::kRecordExtension;
  return {};
}

Failure Readings::run_figure_svg(std::string_view name, std::int64_t last, std::string* svg) {
  OpenRuns::Opened opened;
  if (Failure failure = runs_.open(name, &opened)) return failure;
  // Points at the RunFile but shares ownership of the whole OpenRun, so the run stays open as long
  // as anything below holds this pointer.
  const std::shared_ptr<runs::RunFile> run(opened.run, &opened.run->file);
  const std::string path = run->path();
  const std::int64_t count = run->count();
  if (count == 0) return {404, std::string(name) + " holds no record yet"};
  // The count is part of the key, so a figure is made anew once the run has grown, and `last`
  // keeps figures of different lengths apart.
  const std::string key = "run figure " + opened.held.contents() + " " + std::string(name) + " " +
                          std::to_string(count) + " " + std::to_string(last);
  // Unlike drawn, nothing here waits for another request: two at once may both make the figure,
  // and keep holds on to the first.
  if (std::optional<std::string> kept = cached(key)) {
    *svg = std::move(*kept);
    return {};
  }
  std::string error;
  // The newest `last` records, held to the start of the run: of 50 records, 20 gives 31 to 50,
  // while 100 would give -49 and so starts at 1.
  const run_table::RecordRange range{std::max<std::int64_t>(1, count - last + 1), count};
  const auto records = run_table::run_records(run, range, &error);
  if (!records) return {404, named(error, path, name)};
  run_table::KeptAmplitudes amplitudes;
  run_table::TableOutputs outputs;
  // The table is run only to gather the amplitudes the figure needs: no CSV or HDF5 output is set.
  outputs.kept = &amplitudes;
  const run_table::TableEnd end =
      run_table::table_run(*records, outputs, {}, [](const std::string&) {});
  if (!end.error.empty()) return {422, named(end.error, path, name)};
  // The figure's title names the records it shows, by their numbers in the run.
  const report::RunAmplitudes shown = amplitudes.figure(std::string(name));
  files::MemorySink out("timemaps.svg", kLongestMade);
  if (!report::write_run_figure(out, report::FigureFormat::kSvg, shown, {}, &error)) {
    return {500, error};
  }
  *svg = out.take();
  keep(key, *svg);
  return {};
}

Failure Readings::bars(std::string_view name, std::int64_t first, std::int64_t last, Table table,
                       Stream* stream) {
  OpenRuns::Opened opened;
  if (Failure failure = runs_.open(name, &opened)) return failure;
  const std::shared_ptr<runs::RunFile> run(opened.run, &opened.run->file);
  const std::string path = run->path();
  run_table::RecordRange range;
  // Zero or less leaves that end of the range at its default.
  if (first > 0) range.first = first;
  if (last > 0) range.last = last;
  std::string error;
  std::shared_ptr<run_table::RecordSequence> records = run_table::run_records(run, range, &error);
  // Refused before any stream is set up, so the client gets a proper status and message.
  if (!records) return {404, named(error, path, name)};
  const bool csv = table == Table::kBarsCsv;
  std::string scratch;
  if (!csv) {
    const std::lock_guard lock(made_mutex_);
    // The counter gives each request a scratch file of its own, so that two tables made at once do
    // not write into the same one.
    scratch = scratch_ + "/" + std::to_string(++made_) + "-bars.h5";
  }
  // A copy, since `name` is only a view and the work below may outlast it. The function given to
  // stream_table captures by value for the same reason.
  const std::string shown(name);
  return stream_table(
      csv ? "bars.csv" : "bars.h5",
      [records, shown, path, scratch, csv](files::ByteSink& out,
                                           const std::function<bool()>& gone) -> Failure {
        // Filled only for HDF5. It lives in this scope, so its destructor removes the scratch file
        // on each way out.
        std::optional<ScratchFile> h5;
        run_table::TableOutputs outputs;
        if (csv) {
          outputs.bars_csv = &out;
        } else {
          outputs.bars_h5 = &h5.emplace(scratch, "bars.h5");
        }
        // A client that has gone stops the table at its next record.
        outputs.bar_rows = [&gone](const run_table::BarRow*, const std::string&) {
          return !gone();
        };
        run_table::TableSettings settings;
        settings.source = shown;
        const run_table::TableEnd end =
            run_table::table_run(*records, outputs, settings, [](const std::string&) {});
        if (!end.error.empty()) {
          // The scratch file by the name the client asked for: where it lies is not theirs.
          std::string said = named(end.error, path, shown);
          if (!scratch.empty()) said = named(said, scratch, "bars.h5");
          // A record that could not be accepted is the file's fault, 422; other failures are the
          // server's, 500.
          return {end.record_refused ? 422 : 500, said};
        }
        // The HDF5 file is sent only once the table is complete, whereas CSV rows go to the
        // client's sink while the table runs.
        if (h5 && !h5->send(out)) return {500, "cannot send bars.h5: " + out.error()};
        return {};
      },
      stream);
}

}  // namespace serve
