#include "headless/render_outputs.h"

#include <ctime>
#include <fstream>

#include "headless/png_writer.h"
#include "headless/record_csv.h"
#include "headless/svg_writer.h"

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

bool write_outputs(const RenderOptions& options, const HeadlessScreen& screen, std::string* error) {
  if (!options.trace.empty() && !write_text(options.trace, screen.trace(), error)) return false;
  if (!options.png.empty() && !write_png(options.png, screen.picture(), options.scale, error))
    return false;
  if (!options.svg.empty() && !write_svg(options.svg, screen.drawn(), error)) return false;
  if (!options.csv.empty() && !write_text(options.csv, record_csv(now_utc()), error)) return false;
  return true;
}

}  // namespace headless
