#include "report/figure.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "state/crate_modules.h"
#include "state/state.h"
#include "chart/bars.h"
#include "report/figure_scene.h"
#include "report/figure_style.h"
#include "report/measured_bars.h"
#include "report/number_text.h"
#include "report/record_facts.h"
#include "view/projection.h"

namespace report {

namespace {

constexpr double kMargin = 24;
constexpr double kGap = 20;  // between the chart and the legend
constexpr double kTitleBlock = 40;
constexpr double kEntry = 14;  // one line of the legend
constexpr double kSwatch = 9;

std::string title() {
  switch (record_info.source) {
    case RecordSource::kTestSignal:
      return "Test signal (the start-up record, not read from a crate)";
    case RecordSource::kNone:
      return "No record (the last readout gave up)";
    case RecordSource::kSimulatedBench:
    case RecordSource::kRealCard:
      break;
  }
  std::string text = source_name(record_info.source);
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  // The file's ISO 8601 time, spelled out for a reader.
  std::string time = read_time(record_info);
  std::replace(time.begin(), time.end(), 'T', ' ');
  if (!time.empty() && time.back() == 'Z') time.replace(time.size() - 1, 1, " UTC");
  return text + ", read " + time;
}

std::string subtitle() {
  namespace recorder = acquire::recorder;
  return std::to_string(N_max) + " samples, " + shortest(recorder::kVoltsPerCode) +
         " V per code, code offset " + std::to_string(recorder::kZeroVoltCode) + "; crate " +
         std::to_string(acquire::kCrate) + ", recorder station " +
         std::to_string(recorder::kStation) + ", trigger station " +
         std::to_string(acquire::trigger::kStation) + "; bar scale " + shortest(E_masshtab);
}

// The round amplitude (1, 2 or 5 times a power of ten volts) whose bar is the shortest
// one at least `least` scene units high; nothing when the scale makes no bar.
std::optional<double> scale_bar_volts(double least) {
  if (!(E_masshtab > 0.0f) || !std::isfinite(E_masshtab)) return std::nullopt;
  const double wanted = least * kAmplitudePerHeight / E_masshtab;
  const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
  for (const double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * decade >= wanted) return step * decade;
  }
  return 10.0 * decade;
}

// An upright of the given height, as the projection draws it anywhere in the scene (the
// projection is parallel, so it is the same everywhere).
void upright(float height, double* dx, double* dy) {
  const float scene[3] = {0, 0, height};
  float q[2];
  get_q(scene, q);
  *dx = q[0];
  *dy = q[1];
}

// The legend with its top left corner at the origin.
void draw_legend(cairo_t* cr, const std::vector<MeasuredBar>& bars) {
  const double left = 0, top = 0;
  set_font(cr, kNoteSize, true);
  set_colour(cr, kInk);
  text_at(cr, left, top + kEntry / 2, "Rows", Anchor::kLeft);
  set_font(cr, kNoteSize);
  double y = top + kEntry;
  for (const MeasuredBar& measured : bars) {
    const ChartBar& b = measured.bar;
    if (b.x0 != 0) continue;
    set_colour(cr, row_colour(b.row));
    cairo_rectangle(cr, left, y + (kEntry - kSwatch) / 2, kSwatch, kSwatch);
    cairo_fill(cr);
    set_colour(cr, kInk);
    const std::string name = b.row == 0 ? "full record: twice the mean"
                             : b.k == 1 ? "1 cycle per record"
                                        : std::to_string(b.k) + " cycles per record";
    text_at(cr, left + kSwatch + 6, y + kEntry / 2, name, Anchor::kLeft);
    y += kEntry;
  }
  set_colour(cr, kTrace);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, left, y + kEntry / 2);
  cairo_line_to(cr, left + kSwatch, y + kEntry / 2);
  cairo_stroke(cr);
  set_colour(cr, kInk);
  text_at(cr, left + kSwatch + 6, y + kEntry / 2, "waveform", Anchor::kLeft);
  y += 2 * kEntry;

  set_font(cr, kNoteSize, true);
  text_at(cr, left, y, "Amplitude", Anchor::kLeft);
  set_font(cr, kNoteSize);
  const std::optional<double> volts = scale_bar_volts(40);
  if (!volts) {
    text_at(cr, left, y + kEntry, "no scale: the bar scale is 0", Anchor::kLeft);
    return;
  }
  double dx, dy;
  upright(static_cast<float>(*volts * E_masshtab / kAmplitudePerHeight), &dx, &dy);
  // The bar stands on its lower end, wherever the view turns it.
  const double base_x = left + 10 + std::max(0.0, -dx);
  const double base_y = y + kEntry + std::max(0.0, -dy);
  cairo_move_to(cr, base_x, base_y);
  cairo_line_to(cr, base_x + dx, base_y + dy);
  for (const double end : {0.0, 1.0}) {
    cairo_move_to(cr, base_x + end * dx - 3, base_y + end * dy);
    cairo_line_to(cr, base_x + end * dx + 3, base_y + end * dy);
  }
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  text_at(cr, base_x + std::max(dx, 0.0) + 10, base_y + dy / 2, shortest(*volts) + " V",
          Anchor::kLeft);
}

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<files::OutputFile*>(closure);
  return out->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

Surface page_surface(FigureFormat format, files::OutputFile& out, double width, double height) {
  if (format == FigureFormat::kPdf) {
    return Surface(cairo_pdf_surface_create_for_stream(write_to, &out, width, height));
  }
  Surface surface(cairo_svg_surface_create_for_stream(write_to, &out, width, height));
  cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
  return surface;
}

}  // namespace

std::optional<FigureFormat> figure_format_of(const std::string& path) {
  std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".svg") return FigureFormat::kSvg;
  if (ending == ".pdf") return FigureFormat::kPdf;
  return std::nullopt;
}

namespace {

struct Ink {
  double left, top, width, height;
};

// Where a drawing puts ink, found by drawing it once unbounded. The drawing is then made
// again onto the page rather than painted from the recording: cairo's SVG output misplaces
// an unbounded recording.
template <typename Draw>
Ink ink_of(Draw draw) {
  Surface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  Context cr(cairo_create(recording.get()));
  draw(cr.get());
  Ink ink;
  cairo_recording_surface_ink_extents(recording.get(), &ink.left, &ink.top, &ink.width,
                                      &ink.height);
  return ink;
}

template <typename Draw>
void draw_at(cairo_t* cr, double x, double y, const Ink& ink, Draw draw) {
  cairo_save(cr);
  cairo_translate(cr, x - ink.left, y - ink.top);
  draw(cr);
  cairo_restore(cr);
}

// cairo and fontconfig keep the fonts they loaded for the life of the process. A figure is
// made once in a run, so they are let go after it, once no cairo object is left; the next
// figure loads them again.
void release_fonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

bool draw_figure(files::OutputFile& out, FigureFormat format, std::string* error) {
  const std::vector<MeasuredBar> bars = measured_bars();
  const auto chart = [&bars](cairo_t* cr) { draw_scene(cr, bars); };
  const auto legend = [&bars](cairo_t* cr) { draw_legend(cr, bars); };
  const Ink chart_ink = ink_of(chart);
  const Ink legend_ink = ink_of(legend);
  const double page_width = kMargin + chart_ink.width + kGap + legend_ink.width + kMargin;
  const double page_height =
      kMargin + kTitleBlock + std::max(chart_ink.height, legend_ink.height) + kMargin;

  Surface page = page_surface(format, out, page_width, page_height);
  {
    Context cr(cairo_create(page.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    set_colour(cr.get(), kInk);
    set_font(cr.get(), kTitleSize, true);
    text_at(cr.get(), kMargin, kMargin, title(), Anchor::kLeft, Rise::kBelow);
    set_font(cr.get(), kNoteSize);
    text_at(cr.get(), kMargin, kMargin + kTitleSize + 8, subtitle(), Anchor::kLeft, Rise::kBelow);
    const double top = kMargin + kTitleBlock;
    draw_at(cr.get(), kMargin, top, chart_ink, chart);
    draw_at(cr.get(), kMargin + chart_ink.width + kGap, top, legend_ink, legend);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      *error =
          "cannot draw the figure: " + std::string(cairo_status_to_string(cairo_status(cr.get())));
      return false;
    }
  }
  cairo_surface_finish(page.get());
  if (!out.ok()) {
    *error = out.error();
    return false;
  }
  if (cairo_surface_status(page.get()) != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + out.path() + ": " +
             cairo_status_to_string(cairo_surface_status(page.get()));
    return false;
  }
  return true;
}

}  // namespace

bool write_figure(files::OutputFile& out, FigureFormat format, std::string* error) {
  const bool written = draw_figure(out, format, error);
  release_fonts();
  return written;
}

}  // namespace report
