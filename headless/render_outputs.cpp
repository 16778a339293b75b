#include "headless/render_outputs.h"

#include <iterator>
#include <utility>
#include <vector>

#include "raster/svg_writer.h"
#include "raster/png_writer.h"
#include "report/figure.h"
#include "report/tables_csv.h"
#include "screen/drawing.h"
#include "screen/screen_backend.h"

namespace headless {

namespace {

// What an output is written from.
struct RunResult {
  const cli::Options& options;
  const ScreenState* state;  // the picture and the record it shows; null for tables
  const DisplayList* drawn;  // when the SVG was asked for
};

// Writes an output into `out`: empty, or why it could not ("cannot write F: ...").
using Fill = std::string (*)(const RunResult& run, files::OutputFile& out);

struct OutputEntry {
  const char* option;
  OutputPath path;
  Fill fill;  // null for an output written as the run goes
};

std::string fill_png(const RunResult& run, files::OutputFile& out) {
  return raster::write_png(out, screen_picture(*run.state),
                           run.options.scale.value_or(raster::kMinPngScale));
}

std::string fill_svg(const RunResult& run, files::OutputFile& out) {
  if (run.drawn == nullptr) return "cannot write " + out.path() + ": no drawing was recorded";
  return raster::write_svg(out, *run.drawn);
}

std::string fill_csv(const RunResult& run, files::OutputFile& out) {
  return out.write(report::samples_csv(*run.state)) ? std::string() : out.error();
}

std::string fill_bars_csv(const RunResult& run, files::OutputFile& out) {
  return out.write(report::bars_csv(*run.state)) ? std::string() : out.error();
}

std::string fill_report(const RunResult& run, files::OutputFile& out) {
  std::string error;
  if (report::write_figure(*run.state, out, *run.options.report_format, run.options.figure_width_pt,
                           &error, run.options.figure_parts)) {
    return {};
  }
  return error.empty() ? "cannot write " + out.path() + ": it could not be made" : error;
}

// Every output camview-render can write. A new one is a line here, with its option.
const OutputEntry kOutputs[] = {
    {"--png", &cli::Options::png, fill_png},                 // the picture's pixels
    {"--svg", &cli::Options::svg, fill_svg},                 // its lines and texts
    {"--trace", &cli::Options::trace, nullptr},              // every drawing call, as made
    {"--csv", &cli::Options::csv, fill_csv},                 // the samples
    {"--bars-csv", &cli::Options::bars_csv, fill_bars_csv},  // the bars
    {"--report", &cli::Options::report, fill_report},        // the record as a figure
    {"--port-log", &cli::Options::port_log, nullptr},        // written by the run itself
    {"--bars-h5", &cli::Options::bars_h5, nullptr},          // a run's bars, as it goes
};

size_t index_of(OutputPath output) {
  for (size_t i = 0; i < std::size(kOutputs); ++i) {
    if (kOutputs[i].path == output) return i;
  }
  return std::size(kOutputs);
}

}  // namespace

std::string clashing_outputs(const cli::Options& options) {
  for (size_t i = 0; i < std::size(kOutputs); ++i) {
    const std::string& a = options.*kOutputs[i].path;
    for (size_t j = i + 1; j < std::size(kOutputs) && !a.empty(); ++j) {
      const std::string& b = options.*kOutputs[j].path;
      if (!b.empty() && files::same_output(a, b)) {
        return std::string(kOutputs[i].option) + " " + a + " and " + kOutputs[j].option + " " + b +
               " name the same file";
      }
    }
  }
  // An output would replace a file the run reads, or the run file it adds to.
  std::vector<std::pair<std::string, const std::string*>> inputs = {
      {"--run", &options.run},
      {"--codes", &options.codes},
      {"--keys-file", &options.keys_file},
      {"the input", &options.record}};
  for (const std::string& more : options.more_records) inputs.emplace_back("the input", &more);
  for (const OutputEntry& output : kOutputs) {
    const std::string& a = options.*output.path;
    for (const auto& [what, input] : inputs) {
      if (!a.empty() && !input->empty() && *input != "-" && files::same_output(a, *input)) {
        return std::string(output.option) + " " + a + " and " + what + " " + *input +
               " name the same file";
      }
    }
  }
  return {};
}

bool writes_to_stdout(const cli::Options& options) {
  for (const OutputEntry& entry : kOutputs) {
    if (options.*entry.path == "-") return true;
  }
  return false;
}

bool RenderOutputs::open(const cli::Options& options, std::string* error, ScreenState* s) {
  stop_recording();
  files_.clear();
  options_ = &options;
  state_ = s;
  for (const OutputEntry& entry : kOutputs) {
    const std::string& path = options.*entry.path;
    if (path.empty()) {
      files_.push_back(nullptr);
      continue;
    }
    auto file = std::make_unique<files::OutputFile>();
    if (!file->open(path)) {
      *error = file->error();
      files_.clear();  // the temporaries made so far go with them
      return false;
    }
    files_.push_back(std::move(file));
  }
  if (s == nullptr) return true;
  if (!options.svg.empty()) {
    drawn_.emplace(current_drawing(*s));
    use_drawing(*s, *drawn_);
  }
  if (files::OutputFile* trace = file(&cli::Options::trace)) {
    trace_.emplace(current_drawing(*s), *trace);
    use_drawing(*s, *trace_);
  }
  return true;
}

void RenderOutputs::stop_recording() {
  trace_.reset();
  drawn_.reset();
}

RenderOutputs::~RenderOutputs() {
  stop_recording();
}

files::OutputFile* RenderOutputs::file(OutputPath output) const {
  const size_t i = index_of(output);
  return i < files_.size() ? files_[i].get() : nullptr;
}

bool RenderOutputs::finish(std::string* error) {
  return complete(true, error);
}

bool RenderOutputs::finish_as_written(std::string* error) {
  return complete(false, error);
}

bool RenderOutputs::complete(bool fill, std::string* error) {
  // The run is over: nothing more to record.
  trace_.reset();
  // From the screen as it stands. Standard output comes last, so that it gets nothing
  // when a file fails.
  const RunResult run{*options_, state_, drawn_ ? &drawn_->items() : nullptr};
  for (const bool to_stdout : {false, true}) {
    for (size_t i = 0; i < files_.size(); ++i) {
      files::OutputFile* file = files_[i].get();
      if (file == nullptr || (file->path() == "-") != to_stdout) continue;
      const std::string why =
          !fill || kOutputs[i].fill == nullptr ? "" : kOutputs[i].fill(run, *file);
      if (!file->finish() || !why.empty()) {
        // The file's own failure (a full disk) first: the fill's reason may only echo it.
        *error = !file->ok()   ? file->error()
                 : why.empty() ? "cannot write " + file->path() + ": it could not be made"
                               : why;
        stop_recording();
        files_.clear();
        return false;
      }
    }
  }
  stop_recording();
  std::string unsynced;
  for (auto& file : files_) {
    if (file == nullptr || file->commit()) continue;
    if (file->in_place()) {
      // In place, but its folder could not be synced: said, and the others go on.
      if (unsynced.empty()) unsynced = file->error();
      continue;
    }
    // A rename in the target's own folder, after everything was written: a rare failure,
    // and the outputs renamed before it stay new.
    *error = file->error();
    files_.clear();
    return false;
  }
  files_.clear();
  if (unsynced.empty()) return true;
  *error = unsynced;
  return false;
}

}  // namespace headless
