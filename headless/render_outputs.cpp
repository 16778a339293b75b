#include "headless/render_outputs.h"

#include <fstream>

#include "files/output_file.h"
#include "headless/png_writer.h"
#include "headless/svg_writer.h"
#include "report/figure.h"
#include "report/tables_csv.h"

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

bool write_table(const std::string& path, const std::string& table, std::string* error) {
  *error = files::write_file(path, table);
  return error->empty();
}

bool write_report(const std::string& path, std::string* error) {
  files::OutputFile out;
  if (!out.open(path)) {
    *error = out.error();
    return false;
  }
  if (!report::write_figure(out, *report::figure_format_of(path), error)) return false;
  if (!out.commit()) {
    *error = out.error();
    return false;
  }
  return true;
}

}  // namespace

bool write_outputs(const RenderOptions& options, const HeadlessScreen& screen, std::string* error) {
  if (!options.trace.empty() && !write_text(options.trace, screen.trace(), error)) return false;
  if (!options.png.empty() && !write_png(options.png, screen.picture(), options.scale, error))
    return false;
  if (!options.svg.empty() && !write_svg(options.svg, screen.drawn(), error)) return false;
  if (!options.csv.empty() && !write_table(options.csv, report::samples_csv(), error)) return false;
  if (!options.bars_csv.empty() && !write_table(options.bars_csv, report::bars_csv(), error))
    return false;
  if (!options.report.empty() && !write_report(options.report, error)) return false;
  return true;
}

}  // namespace headless
