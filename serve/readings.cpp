#include "serve/readings.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "chart/bars.h"
#include "headless/record_picture.h"
#include "raster/png_writer.h"
#include "records/record_header.h"
#include "report/figure.h"
#include "report/run_figure.h"
#include "run_table/run_table.h"
#include "runs/run_file.h"
#include "runs/run_writer.h"
#include "serve/one_at_a_time.h"

namespace serve {

std::mutex& one_at_a_time() {
  static std::mutex mutex;
  return mutex;
}

namespace {

// The records the rate is taken over.
constexpr std::int64_t kRateSpan = 10;
// Pictures and figures kept, the newest.
constexpr size_t kMostKept = 256;
// The longest file sent from the scratch folder (a bars table of a long run is big).
constexpr size_t kLongestMade = size_t{256} << 20;

std::string repeated(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// A message of the libraries names the file by the path it was opened through: the client
// knows it by its name in the folder.
std::string named(std::string message, const std::string& path, std::string_view name) {
  for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at)) {
    message.replace(at, path.size(), name);
    at += name.size();
  }
  return message;
}

double seconds_between(std::chrono::system_clock::time_point a,
                       std::chrono::system_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

std::string View::keys() const {
  std::string keys;
  const struct {
    char axis;
    int turns;
  } axes[] = {{'x', turn_x}, {'y', turn_y}, {'z', turn_z}};
  bool turned = false;
  for (const auto& [axis, turns] : axes) {
    if (turns == 0) continue;
    keys += axis;
    keys += repeated(turns > 0 ? "<right>" : "<left>", std::abs(turns));
    turned = true;
  }
  // The rotation mode shows the frame alone; "p" leaves it with the chart drawn.
  if (turned) keys += 'p';
  keys += repeated(scale > 0 ? "<up>" : "<down>", std::abs(scale));
  return keys;
}

std::string View::query() const {
  std::string query;
  const struct {
    const char* name;
    int value;
  } parts[] = {{"x", turn_x}, {"y", turn_y}, {"z", turn_z}, {"scale", scale}};
  for (const auto& [name, value] : parts) {
    if (value != 0) query += std::string("&") + name + "=" + std::to_string(value);
  }
  return query;
}

Readings::Readings(const ServedFolder& folder, std::string scratch)
    : folder_(folder), scratch_(std::move(scratch)) {}

FileSummary Readings::summary(std::string_view name, FileKind kind) {
  FileSummary summary;
  summary.name = std::string(name);
  std::string error;
  const std::lock_guard lock(one_at_a_time());
  std::optional<HeldFile> held = folder_.open_file(name, kind, &error);
  if (!held) {
    summary.error = error;
    return summary;
  }
  summary.size = held->size();
  if (kind == FileKind::kRecord) {
    const std::optional<records::Record> record = records::read_record_file(held->path(), &error);
    if (!record) {
      summary.error = named(error, held->path(), name);
      return summary;
    }
    summary.records = 1;
    summary.first_read = summary.last_read = records::iso_time(record->info.read_at);
    return summary;
  }
  summary.being_written = runs::being_written(held->fd());
  runs::RunFile run;
  records::Record record;
  if (!run.open(held->path(), &error)) {
    summary.error = named(error, held->path(), name);
    return summary;
  }
  summary.records = run.count();
  if (summary.records > 0) {
    if (!run.read(0, &record, &error)) {
      summary.error = named(error, held->path(), name);
      return summary;
    }
    summary.first_read = records::iso_time(record.info.read_at);
    if (!run.read(summary.records - 1, &record, &error)) {
      summary.error = named(error, held->path(), name);
      return summary;
    }
    summary.last_read = records::iso_time(record.info.read_at);
  }
  return summary;
}

Failure Readings::load(std::string_view name, FileKind kind, std::int64_t number, Loaded* loaded) {
  std::string error;
  std::optional<HeldFile> held = folder_.open_file(name, kind, &error);
  if (!held) return {404, error};
  loaded->file = std::move(*held);
  const std::string path = loaded->file.path();
  RecordFacts& facts = loaded->facts;
  if (kind == FileKind::kRecord) {
    if (number > 1)
      return {404,
              std::string(name) + " is one record: there is no record " + std::to_string(number)};
    std::optional<records::Record> record = records::read_record_file(path, &error);
    if (!record) return {422, named(error, path, name)};
    loaded->record = std::move(*record);
    facts.number = facts.count = 1;
  } else {
    runs::RunFile run;
    if (!run.open(path, &error)) return {422, named(error, path, name)};
    facts.count = run.count();
    if (facts.count == 0) return {404, std::string(name) + " holds no record yet", true};
    if (number < 0 || number > facts.count) {
      return {404, std::string(name) + " has " + std::to_string(facts.count) +
                       " records: there is no record " + std::to_string(number)};
    }
    facts.number = number == 0 ? facts.count : number;
    if (!run.read(facts.number - 1, &loaded->record, &error)) {
      return {422, named(error, path, name)};
    }
    // The rate over the records up to this one, and the share of that time not recorded.
    const std::int64_t first = std::max<std::int64_t>(1, facts.number - kRateSpan + 1);
    records::Record earliest;
    if (first < facts.number && run.read(first - 1, &earliest, &error)) {
      const double span = seconds_between(earliest.info.read_at, loaded->record.info.read_at);
      if (span > 0) facts.rate_hz = double(facts.number - first) / span;
    }
    facts.being_written = runs::being_written(loaded->file.fd());
  }
  const RecordInfo& info = loaded->record.info;
  facts.read_at = records::iso_time(info.read_at);
  facts.source = records::source_name(info.source);
  facts.sample_interval_s = info.sample_interval_s;
  if (facts.rate_hz > 0 && info.sample_interval_s > 0) {
    const double recorded = facts.rate_hz * double(N_max) * info.sample_interval_s;
    facts.dead_fraction = std::clamp(1.0 - recorded, 0.0, 1.0);
  }
  return {};
}

Failure Readings::facts(std::string_view name, FileKind kind, std::int64_t number,
                        RecordFacts* facts) {
  const std::lock_guard lock(one_at_a_time());
  Loaded loaded;
  if (Failure failure = load(name, kind, number, &loaded)) return failure;
  *facts = loaded.facts;
  return {};
}

Failure Readings::through_file(const std::string& stem,
                               const std::function<bool(files::OutputFile&, std::string*)>& fill,
                               std::string* bytes) {
  const std::string path = scratch_ + "/" + std::to_string(++made_) + "-" + stem;
  files::OutputFile out;
  std::string error;
  if (!out.open(path) || !fill(out, &error) || !out.commit()) {
    return {500, error.empty() ? out.error() : error};
  }
  // Read by its size, which the writers have just fixed: a bound that large is not to be
  // set aside for every picture.
  std::ifstream made(path, std::ios::binary | std::ios::ate);
  ::unlink(path.c_str());
  const std::streamoff size = made ? std::streamoff(made.tellg()) : -1;
  if (size < 0 || size_t(size) > kLongestMade) return {500, "cannot send " + stem};
  bytes->assign(size_t(size), '\0');
  made.seekg(0);
  if (!made.read(bytes->data(), size)) return {500, "cannot send " + stem};
  return {};
}

std::optional<std::string> Readings::cached(const std::string& key) {
  const std::lock_guard lock(kept_lock_);
  const auto found = kept_.find(key);
  if (found == kept_.end()) return std::nullopt;
  return found->second;
}

void Readings::keep(const std::string& key, const std::string& bytes) {
  const std::lock_guard lock(kept_lock_);
  if (kept_.emplace(key, bytes).second) order_.push_back(key);
  while (order_.size() > kMostKept) {
    kept_.erase(order_.front());
    order_.pop_front();
  }
}

Failure Readings::drawn(std::string_view name, FileKind kind, std::int64_t number, const View& view,
                        const std::string& stem,
                        const std::function<bool(files::OutputFile&, const headless::RecordPicture&,
                                                 std::string*)>& fill,
                        std::string* bytes) {
  Loaded loaded;
  if (Failure failure = load(name, kind, number, &loaded)) return failure;
  const std::string key = stem + " " + loaded.file.identity() + " " + std::string(name) + " " +
                          std::to_string(loaded.facts.number) + " " + view.keys();
  if (std::optional<std::string> kept = cached(key)) {
    *bytes = std::move(*kept);
    return {};
  }
  headless::RecordPicture picture;
  std::string error;
  if (!picture.draw(loaded.record, view.keys(), &error)) return {400, error};
  if (Failure failure = through_file(
          stem, [&](files::OutputFile& out, std::string* why) { return fill(out, picture, why); },
          bytes)) {
    return failure;
  }
  keep(key, *bytes);
  return {};
}

Failure Readings::picture_png(std::string_view name, FileKind kind, std::int64_t number,
                              const View& view, std::string* png) {
  return drawn(
      name, kind, number, view, "picture.png",
      [](files::OutputFile& out, const headless::RecordPicture& drawn, std::string* why) {
        *why = raster::write_png(out, drawn.picture(), raster::kMinPngScale);
        return why->empty();
      },
      png);
}

Failure Readings::figure_svg(std::string_view name, FileKind kind, std::int64_t number,
                             const View& view, std::string* svg) {
  // The figure is of the record and the view as the drawing leaves them.
  return drawn(
      name, kind, number, view, "figure.svg",
      [](files::OutputFile& out, const headless::RecordPicture& drawn, std::string* why) {
        return report::write_figure(drawn.state(), out, report::FigureFormat::kSvg, 0, why);
      },
      svg);
}

Failure Readings::record_file(std::string_view name, FileKind kind, std::int64_t number,
                              std::string* text, std::string* file_name) {
  const std::lock_guard lock(one_at_a_time());
  Loaded loaded;
  if (Failure failure = load(name, kind, number, &loaded)) return failure;
  *text = records::record_text(loaded.record);
  std::string stem(name.substr(0, name.rfind('.')));
  if (kind == FileKind::kRun) stem += "-record-" + std::to_string(loaded.facts.number);
  *file_name = stem + records::kRecordExtension;
  return {};
}

Failure Readings::run_figure_svg(std::string_view name, std::int64_t last, std::string* svg) {
  const std::lock_guard lock(one_at_a_time());
  std::string error;
  std::optional<HeldFile> held = folder_.open_file(name, FileKind::kRun, &error);
  if (!held) return {404, error};
  const std::string path = held->path();
  std::int64_t count = 0;
  {
    runs::RunFile run;
    if (!run.open(path, &error)) return {422, named(error, path, name)};
    count = run.count();
  }
  if (count == 0) return {404, std::string(name) + " holds no record yet"};
  const std::string key = "run figure " + held->identity() + " " + std::string(name) + " " +
                          std::to_string(count) + " " + std::to_string(last);
  if (std::optional<std::string> kept = cached(key)) {
    *svg = std::move(*kept);
    return {};
  }
  const run_table::RecordRange range{std::max<std::int64_t>(1, count - last + 1), count};
  const auto records = run_table::run_records(path, range, &error);
  if (!records) return {422, named(error, path, name)};
  run_table::RunAmplitudes amplitudes;
  run_table::TableOutputs outputs;
  outputs.kept = &amplitudes;
  const run_table::TableEnd end =
      run_table::table_run(*records, outputs, {}, [](const std::string&) {});
  if (!end.error.empty()) return {422, named(end.error, path, name)};
  // The figure's title names the records it shows, by their numbers in the run.
  const report::RunAmplitudes run{std::string(name),  bar_layout(),
                                  amplitudes.volts,   amplitudes.read_at,
                                  amplitudes.numbers, amplitudes.sample_interval_s,
                                  amplitudes.note};
  if (Failure failure = through_file(
          "run.svg",
          [&run](files::OutputFile& out, std::string* why) {
            return report::write_run_figure(out, report::FigureFormat::kSvg, run, {}, why);
          },
          svg)) {
    return failure;
  }
  keep(key, *svg);
  return {};
}

Failure Readings::bars(std::string_view name, std::int64_t first, std::int64_t last, Table table,
                       std::string* bytes) {
  const std::lock_guard lock(one_at_a_time());
  std::string error;
  std::optional<HeldFile> held = folder_.open_file(name, FileKind::kRun, &error);
  if (!held) return {404, error};
  const std::string path = held->path();
  run_table::RecordRange range;
  if (first > 0) range.first = first;
  if (last > 0) range.last = last;
  const auto records = run_table::run_records(path, range, &error);
  if (!records) return {404, named(error, path, name)};
  return through_file(
      table == Table::kBarsCsv ? "bars.csv" : "bars.h5",
      [&](files::OutputFile& out, std::string* why) {
        run_table::TableOutputs outputs;
        (table == Table::kBarsCsv ? outputs.bars_csv : outputs.bars_h5) = &out;
        const run_table::TableEnd end =
            run_table::table_run(*records, outputs, {}, [](const std::string&) {});
        *why = named(end.error, path, name);
        return end.error.empty();
      },
      bytes);
}

}  // namespace serve
