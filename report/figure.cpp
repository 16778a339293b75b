#include "report/figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "state/crate_modules.h"
#include "state/state.h"
#include "chart/scene.h"
#include "report/figure_scene.h"
#include "report/figure_style.h"
#include "report/number_text.h"
#include "report/plot_axes.h"
#include "report/record_facts.h"
#include "report/time_map.h"

namespace report {

namespace {

constexpr double kMargin = 24;
constexpr double kPlotLeft = 78;      // room for the numbers and names of the y axes
constexpr double kPlotWidth = 560;
constexpr double kWaveHeight = 130;
constexpr double kMapHeight = 150;
constexpr double kTitleBlock = 44;
constexpr double kBelowPanel = 62;    // a panel's x numbers and name, and the next title
constexpr double kEntry = 14;         // one line of the legend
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
  text += ", read " + time;
  if (record_info.run_record > 0) {
    text += ", record " + std::to_string(record_info.run_record) + " of " + record_info.run_file;
  }
  return text;
}

std::string subtitle() {
  namespace recorder = acquire::recorder;
  std::string text = std::to_string(N_max) + " samples, " + shortest(recorder::kVoltsPerCode) +
                     " V per code, code offset " + std::to_string(recorder::kZeroVoltCode) +
                     "; crate " + std::to_string(acquire::kCrate) + ", recorder station " +
                     std::to_string(recorder::kStation) + ", trigger station " +
                     std::to_string(acquire::trigger::kStation);
  if (record_info.sample_interval_s > 0) {
    text += "; sample interval " + interval_text(record_info.sample_interval_s);
  }
  if (!record_info.note.empty()) text += "; note: " + record_info.note;
  return text;
}

// The bars' scale in the words of the window's key help: volts for each unit of height.
std::string bar_scale_text() {
  if (!(E_masshtab > 0.0f) || !std::isfinite(E_masshtab)) {
    return "no bar heights: the bar scale is " + shortest(E_masshtab);
  }
  char text[96];
  const double per_unit = kAmplitudePerHeight / E_masshtab;
  const VoltUnit unit = volt_unit(per_unit);
  std::snprintf(text, sizeof text, "bar height: %.4g %s per unit of the box (bar scale %s)",
                per_unit * unit.per_volt, unit.name.c_str(), shortest(E_masshtab).c_str());
  return text;
}

std::string volts_text(double volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g V", volts);
  return text;
}

// Panel a: every sample in volts against time.
void waveform_panel(cairo_t* cr, const Area& area, const TimeUnit& time) {
  float low = U[0], high = U[0];
  for (int16_t i = 0; i < N_max; ++i) {
    low = std::min(low, U[i]);
    high = std::max(high, U[i]);
  }
  double pad = (double{high} - low) * 0.06;
  if (!(pad > 0)) pad = std::max(std::fabs(double{high}), 0.5);
  const Ticks volts = round_ticks(low - pad, high + pad, 5);
  const Axis y{std::min(volts.values.front(), low - pad), std::max(volts.values.back(), high + pad),
               area.bottom(), area.top};
  const double end = N_max * time.per_sample;
  const Axis x{0, end, area.left, area.right()};
  x_ticks(cr, area, x, round_ticks(0, end, 8), time.name, true);
  y_ticks(cr, area, y, volts, "voltage (V)", true);
  // 0 V drawn darker than the other grid lines, where the waveform's baseline lies.
  if (y.low < 0 && y.high > 0) {
    cairo_move_to(cr, area.left, y.at(0));
    cairo_line_to(cr, area.right(), y.at(0));
    set_colour(cr, kFrame);
    cairo_set_line_width(cr, kThin);
    cairo_stroke(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, area.width, area.height);
  cairo_clip(cr);
  for (int16_t i = 0; i < N_max; ++i) {
    const double px = x.at(i * time.per_sample), py = y.at(U[i]);
    if (i == 0) {
      cairo_move_to(cr, px, py);
    } else {
      cairo_line_to(cr, px, py);
    }
  }
  set_colour(cr, kTrace);
  cairo_set_line_width(cr, 0.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);
  draw_frame(cr, area);
}

// The legend of panel c, its top left corner at the origin.
void legend(cairo_t* cr, const ChartScene& scene) {
  set_font(cr, kNoteSize, true);
  set_colour(cr, kInk);
  text_at(cr, 0, kEntry / 2, "Rows", Anchor::kLeft);
  set_font(cr, kNoteSize);
  double y = kEntry;
  for (const SceneBar& bar : scene.bars) {
    const ChartBar& b = bar.bar;
    if (b.N1 != 0) continue;
    cairo_rectangle(cr, 0, y + (kEntry - kSwatch) / 2, kSwatch, kSwatch);
    set_colour(cr, row_colour(b.row));
    cairo_fill_preserve(cr);
    set_colour(cr, shade(row_colour(b.row), 0.4));
    cairo_set_line_width(cr, 0.35);
    cairo_stroke(cr);
    set_colour(cr, kInk);
    const std::string name = b.row == 0 ? "full record: 2 \u00d7 mean, " + volts_text(b.volts)
                             : b.k == 1 ? "1 cycle per record"
                                        : std::to_string(b.k) + " cycles per record";
    text_at(cr, kSwatch + 6, y + kEntry / 2, name, Anchor::kLeft);
    y += kEntry;
  }
  cairo_move_to(cr, 0, y + kEntry / 2);
  cairo_line_to(cr, kSwatch, y + kEntry / 2);
  set_colour(cr, kTrace);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  set_colour(cr, kInk);
  text_at(cr, kSwatch + 6, y + kEntry / 2, "waveform", Anchor::kLeft);
  y += 2 * kEntry;
  set_colour(cr, kMuted);
  text_at(cr, 0, y, bar_scale_text(), Anchor::kLeft);
  text_at(cr, 0, y + kEntry, "cut to whole units, as the window draws them", Anchor::kLeft);
}

void draw_figure(cairo_t* cr, const ChartScene& scene, const Ink& chart_ink) {
  set_colour(cr, kInk);
  set_font(cr, kTitleSize, true);
  text_at(cr, kMargin, kMargin, title(), Anchor::kLeft, Rise::kBelow);
  set_font(cr, kNoteSize);
  text_at(cr, kMargin, kMargin + kTitleSize + 8, subtitle(), Anchor::kLeft, Rise::kBelow);

  const TimeUnit time = time_unit(record_info.sample_interval_s, N_max);
  const Area wave{kPlotLeft, kMargin + kTitleBlock + 14, kPlotWidth, kWaveHeight};
  panel_title(cr, wave, "a", "Waveform");
  waveform_panel(cr, wave, time);

  const Area map{kPlotLeft, wave.bottom() + kBelowPanel, kPlotWidth, kMapHeight};
  panel_title(cr, map, "b", "Amplitude of each harmonic in each window of one period");
  std::vector<double> volts;
  for (const SceneBar& bar : scene.bars) volts.push_back(bar.bar.volts);
  record_time_map(cr, map, bar_layout(), volts.data(), time);

  const Area chart{kPlotLeft, map.bottom() + kBelowPanel, chart_ink.width, chart_ink.height};
  panel_title(cr, chart, "c", "The same amplitudes as bars, in the view of the window");
  cairo_save(cr);
  cairo_translate(cr, chart.left - chart_ink.left, chart.top + 6 - chart_ink.top);
  draw_scene(cr, scene, time);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, chart.left + chart_ink.width + 20, chart.top + 6);
  legend(cr, scene);
  cairo_restore(cr);
}

}  // namespace

bool write_figure(files::OutputFile& out, FigureFormat format, std::string* error) {
  const ChartScene scene = chart_scene();
  const TimeUnit time = time_unit(record_info.sample_interval_s, N_max);
  const Ink chart_ink = ink_of([&](cairo_t* cr) { draw_scene(cr, scene, time); });
  const Ink legend_ink = ink_of([&scene](cairo_t* cr) { legend(cr, scene); });
  const double width = std::max(kPlotLeft + kPlotWidth + kColourBarRoom,
                                kPlotLeft + chart_ink.width + 20 + legend_ink.width) + kMargin;
  const double height = kMargin + kTitleBlock + 14 + kWaveHeight + kBelowPanel + kMapHeight +
                        kBelowPanel + 6 + std::max(chart_ink.height, legend_ink.height) + kMargin;
  return write_page(out, format, width, height,
                    [&](cairo_t* cr) { draw_figure(cr, scene, chart_ink); }, error);
}

}  // namespace report
