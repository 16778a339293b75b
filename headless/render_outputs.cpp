#include "headless/render_outputs.h"

#include <ctime>
#include <fstream>

#include "headless/record_csv.h"
#include "headless/svg_writer.h"
#include "raster/png_writer.h"
#include "screen/drawing.h"
#include "screen/screen_backend.h"

namespace headless {

namespace {

bool write_text(const std::string& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Now, in UTC, to the second.
std::string now_utc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

bool RenderRecording::start(const RenderOptions& options, std::string* error) {
  if (!options.svg.empty()) {
    drawn_.emplace(current_drawing());
    use_drawing(*drawn_);
  }
  if (!options.trace.empty()) {
    if (!trace_file_.open(options.trace)) {
      *error = trace_file_.error();
      return false;
    }
    trace_.emplace(current_drawing(), trace_file_);
    use_drawing(*trace_);
  }
  return true;
}

bool RenderRecording::finish_trace(std::string* error) {
  if (!trace_) return true;
  trace_.reset();
  if (trace_file_.commit()) return true;
  *error = trace_file_.error();
  return false;
}

bool write_outputs(const RenderOptions& options, RenderRecording& recording, std::string* error) {
  if (!recording.finish_trace(error)) return false;
  if (!options.png.empty()) {
    *error = raster::save_png(options.png, screen_picture(), options.scale);
    if (!error->empty()) return false;
  }
  if (recording.drawn() != nullptr) {
    files::OutputFile svg;
    if (!svg.open(options.svg)) {
      *error = svg.error();
      return false;
    }
    *error = write_svg(svg, *recording.drawn());
    if (error->empty() && !svg.commit()) *error = svg.error();
    if (!error->empty()) return false;
  }
  if (!options.csv.empty() && !write_text(options.csv, record_csv(now_utc()), error)) return false;
  return true;
}

}  // namespace headless
