#include "report/figure.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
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
constexpr double kBelowPanel = 62;    // a panel's x numbers and name, and the next title
constexpr double kEntry = 14;         // one line of the legend
constexpr double kSwatch = 9;

struct Point {
  double x, y;
};

std::string title(const State& s) {
  switch (s.record_info.source) {
    case RecordSource::kTestSignal:
      return "Test signal (the start-up record, not read from a crate)";
    case RecordSource::kNone:
      return "No record (the last readout gave up)";
    case RecordSource::kSimulatedBench:
    case RecordSource::kRealCard:
      break;
  }
  std::string text = source_name(s.record_info.source);
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  // The file's ISO 8601 time, spelled out for a reader.
  std::string time = read_time(s.record_info);
  std::replace(time.begin(), time.end(), 'T', ' ');
  if (!time.empty() && time.back() == 'Z') time.replace(time.size() - 1, 1, " UTC");
  text += ", read " + time;
  if (s.record_info.run_record > 0) {
    text +=
        ", record " + std::to_string(s.record_info.run_record) + " of " + s.record_info.run_file;
  }
  return text;
}

std::string subtitle(const State& s) {
  namespace recorder = acquire::recorder;
  std::string text = std::to_string(N_max) + " samples, " + shortest(recorder::kVoltsPerCode) +
                     " V per code, code offset " + std::to_string(recorder::kZeroVoltCode) +
                     "; crate " + std::to_string(acquire::kCrate) + ", recorder station " +
                     std::to_string(recorder::kStation) + ", trigger station " +
                     std::to_string(acquire::trigger::kStation);
  if (s.record_info.sample_interval_s > 0) {
    text += "; sample interval " + interval_text(s.record_info.sample_interval_s);
  }
  if (!s.record_info.note.empty()) text += "; note: " + s.record_info.note;
  return text;
}

// The bars' scale: volts for each unit of height, cut to whole units as in the window.
std::vector<std::string> bar_scale_lines(const State& s) {
  if (!(s.E_masshtab > 0.0f) || !std::isfinite(s.E_masshtab)) {
    return {"no bar heights: the bar scale is " + shortest(s.E_masshtab)};
  }
  char text[96];
  const double per_unit = kAmplitudePerHeight / s.E_masshtab;
  const VoltUnit unit = volt_unit(per_unit);
  std::snprintf(text, sizeof text, "bar height: %.4g %s a unit of the box",
                per_unit * unit.per_volt, unit.name.c_str());
  return {text, "(bar scale " + shortest(s.E_masshtab) + "), cut to whole units",
          "as the window draws them"};
}

std::string volts_text(double volts) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g V", volts);
  return text;
}

// Panel a: every sample in volts against time.
void waveform_panel(const State& s, cairo_t* cr, const Area& area, const TimeUnit& time) {
  float low = s.U[0], high = s.U[0];
  for (int16_t i = 0; i < N_max; ++i) {
    low = std::min(low, s.U[i]);
    high = std::max(high, s.U[i]);
  }
  double pad = (double{high} - low) * 0.06;
  if (!(pad > 0)) pad = std::max(std::fabs(double{high}), 0.5);
  const Ticks volts = spaced_ticks(cr, Axis{low - pad, high + pad, area.bottom(), area.top},
                                   low - pad, high + pad, 5, Along::kUpright);
  const Axis y{std::min(volts.values.front(), low - pad), std::max(volts.values.back(), high + pad),
               area.bottom(), area.top};
  const double end = N_max * time.per_sample;
  const Axis x{0, end, area.left, area.right()};
  x_ticks(cr, area, x, spaced_ticks(cr, x, 0, end, ticks_along(area.width), Along::kLevel),
          time.name, true);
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
    const double px = x.at(i * time.per_sample), py = y.at(s.U[i]);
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
// The sign of the record's mean level, which its bar, an amplitude, leaves out.
double mean_sign(const State& s) {
  double sum = 0;
  for (int i = 0; i < N_max; ++i) sum += s.U[i];
  return sum < 0 ? -1 : 1;
}

void legend(const State& s, cairo_t* cr, const ChartScene& scene) {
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
    const std::string name =
        b.row == 0 ? "full record: 2 \u00d7 |mean|, " + volts_text(b.volts) : row_words(b);
    text_at(cr, kSwatch + 6, y + kEntry / 2, name, Anchor::kLeft);
    y += kEntry;
    // The bar is an amplitude: the mean itself, with its sign, on a line of its own.
    if (b.row == 0) {
      text_at(cr, kSwatch + 6, y + kEntry / 2, "mean " + volts_text(mean_sign(s) * b.volts / 2),
              Anchor::kLeft);
      y += kEntry;
    }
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
  for (const char* line : {"amplitudes read against the lines", "of the back walls"}) {
    text_at(cr, 0, y, line, Anchor::kLeft);
    y += kEntry;
  }
  y += kEntry / 2;
  for (const std::string& line : bar_scale_lines(s)) {
    text_at(cr, 0, y, line, Anchor::kLeft);
    y += kEntry;
  }
}

// Where everything stands on a page of a given width: the flat panels across it, the 3-D
// panel scaled down to fit it when it must, its legend beside it or, on a narrow page, under
// it, and the title and subtitle broken into lines.
struct Layout {
  double width = 0, height = 0, margin = kMargin, plot_left = kPlotLeft, plot_width = kPlotWidth;
  double chart_scale = 1;
  Ink chart_ink{};  // the 3-D panel's ink at that scale
  bool legend_below = false;
  std::vector<std::string> title, subtitle;
  double heading = 0;  // the title's and the subtitle's lines
  Area wave{}, map{}, chart{};
  Point legend{};
};

constexpr double kTitleLine = kTitleSize + 4;
constexpr double kSubtitleLine = kNoteSize + 3;
constexpr const char* kMapTitle = "Amplitude of each harmonic in each window of one period";
constexpr const char* kChartTitle = "The same amplitudes as bars, in the view of the window";

// What a panel's title takes above a single line, on a page that breaks it.
double title_rise(cairo_t* cr, const char* title, double width) {
  set_font(cr, kPanelTitleSize);
  return static_cast<double>(wrapped(cr, title, width).size() - 1) * (kPanelTitleSize + 3);
}

// The flat panels' heights and the largest scale the 3-D panel may take: what is given up,
// as far as it may be, for the figure to fit a journal's page.
struct Heights {
  double wave = kWaveHeight, map = kMapHeight, chart_scale = 1;
};
constexpr double kLeastWave = 50, kLeastMap = 60, kLeastChartScale = 0.2;

// measure(s): where the 3-D panel puts ink drawn at scale s.
Layout layout_at(const State& s, double width_pt, const std::function<Ink(double)>& measure,
                 const Ink& legend_ink, const Heights& heights, const FigureParts& parts) {
  Layout l;
  const Ink chart_ink = measure(1);
  l.chart_ink = chart_ink;
  const double natural = std::max(kPlotLeft + kPlotWidth + kColourBarRoom,
                                  kPlotLeft + chart_ink.width + 20 + legend_ink.width) +
                         kMargin;
  l.width = page_width(width_pt > 0 ? width_pt : natural);
  // A wider page widens the flat panels.
  if (l.width > natural) l.plot_width = l.width - kPlotLeft - kColourBarRoom - kMargin;
  double room = chart_ink.width;
  if (l.width < natural) {
    // A page narrower than the figure's own: slimmer margins, the flat panels as wide as the
    // page leaves them, the 3-D panel scaled to its width with its legend under it.
    l.margin = 12;
    l.plot_left = 62;
    l.plot_width = std::min(kPlotWidth, l.width - l.plot_left - kColourBarRoom - l.margin);
    const bool beside = l.width >= kPlotLeft + chart_ink.width + 20 + legend_ink.width + l.margin;
    l.legend_below = !beside;
    room = beside ? l.width - kPlotLeft - 20 - legend_ink.width - l.margin
                  : l.width - 2 * l.margin;
  }
  // Its labels keep their size as it shrinks, so its ink is measured again at the scale.
  const double target = std::min(heights.chart_scale, room / chart_ink.width);
  l.chart_scale = std::min(1.0, target);
  const double height_room = chart_ink.height * l.chart_scale;
  for (int again = 0; again < 3 && l.chart_scale < 1; ++again) {
    l.chart_ink = measure(l.chart_scale);
    const double over = std::max(l.chart_ink.width / (room * (1 + 1e-9)),
                                 l.chart_ink.height / (height_room * (1 + 1e-9)));
    if (over <= 1) break;
    l.chart_scale /= over;
    l.chart_ink = measure(l.chart_scale);
  }
  // Measured in the fonts the page is drawn in.
  Surface probe(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  Context cr(cairo_create(probe.get()));
  set_font(cr.get(), kTitleSize, true);
  if (parts.heading) {
    l.title = wrapped(cr.get(), title(s), l.width - 2 * l.margin);
    set_font(cr.get(), kNoteSize);
    l.subtitle = wrapped(cr.get(), subtitle(s), l.width - 2 * l.margin);
  }
  l.heading = static_cast<double>(l.title.size()) * kTitleLine +
              static_cast<double>(l.subtitle.size()) * kSubtitleLine;
  // Each panel left out takes no room: the next stands where it would have.
  double top = l.margin + l.heading + 24;
  l.wave = {l.plot_left, top, l.plot_width, parts.waveform ? heights.wave : 0};
  if (parts.waveform) top = l.wave.bottom() + kBelowPanel;
  const double title_room = l.width - l.plot_left - l.margin;
  if (parts.map) top += title_rise(cr.get(), kMapTitle, title_room);
  l.map = {l.plot_left, top, l.plot_width, parts.map ? heights.map : 0};
  if (parts.map) top = l.map.bottom() + kBelowPanel;
  const double chart_left = l.legend_below && l.width < natural ? l.margin : l.plot_left;
  if (parts.chart) top += title_rise(cr.get(), kChartTitle, title_room);
  l.chart = {chart_left, top, parts.chart ? l.chart_ink.width : 0,
             parts.chart ? l.chart_ink.height : 0};
  l.legend = l.legend_below ? Point{chart_left, l.chart.bottom() + 16}
                            : Point{chart_left + l.chart.width + 20, l.chart.top + 6};
  const double legend_bottom = parts.chart ? l.legend.y + legend_ink.height : 0;
  l.height = parts.chart ? std::max(l.chart.top + 6 + l.chart.height, legend_bottom) + l.margin
                         : top - kBelowPanel + 40 + l.margin;
  return l;
}

// The layout at the panels' own heights or, where that passes a journal's page, with the
// flat panels lower and then the 3-D panel smaller, as far as they go.
Layout layout_of(const State& s, double width_pt, const std::function<Ink(double)>& measure,
                 const Ink& legend_ink, const FigureParts& parts) {
  Heights heights;
  Layout l = layout_at(s, width_pt, measure, legend_ink, heights, parts);
  const double tallest = page_width(parts.tallest_pt) - 0.01;
  double over = l.height - tallest;
  if (over <= 0) return l;
  const double give = (kWaveHeight - kLeastWave) + (kMapHeight - kLeastMap);
  const double part = std::min(1.0, over / give);
  heights.wave -= (kWaveHeight - kLeastWave) * part;
  heights.map -= (kMapHeight - kLeastMap) * part;
  heights.chart_scale = l.chart_scale;
  l = layout_at(s, width_pt, measure, legend_ink, heights, parts);
  for (int again = 0; again < 4 && l.height > tallest; ++again) {
    over = l.height - tallest;
    const double chart = l.chart_ink.height;
    if (chart <= over || l.chart_scale <= kLeastChartScale) break;
    heights.chart_scale = std::max(kLeastChartScale, l.chart_scale * (chart - over) / chart);
    l = layout_at(s, width_pt, measure, legend_ink, heights, parts);
  }
  if (l.height > tallest) {
    // Every panel at its least: within the page, or the least the figure can be.
    const Layout least =
        layout_at(s, width_pt, measure, legend_ink, {kLeastWave, kLeastMap, kLeastChartScale}, parts);
    if (least.height < l.height) l = least;
  }
  return l;
}

void draw_figure(const State& s, cairo_t* cr, const ChartScene& scene, const Layout& l,
                 const FigureParts& parts) {
  set_colour(cr, kInk);
  set_font(cr, kTitleSize, true);
  double y = l.margin;
  for (const std::string& line : l.title) {
    text_at(cr, l.margin, y, line, Anchor::kLeft, Rise::kBelow);
    y += kTitleLine;
  }
  set_font(cr, kNoteSize);
  for (const std::string& line : l.subtitle) {
    text_at(cr, l.margin, y + 2, line, Anchor::kLeft, Rise::kBelow);
    y += kSubtitleLine;
  }

  const TimeUnit time = time_unit(s.record_info.sample_interval_s, N_max);
  const double title_room = l.width - l.plot_left - l.margin;
  if (parts.waveform) {
    panel_title(cr, l.wave, "a", "Waveform", title_room);
    waveform_panel(s, cr, l.wave, time);
  }
  if (parts.map) {
    panel_title(cr, l.map, "b", kMapTitle, title_room);
    std::vector<double> volts;
    for (const SceneBar& bar : scene.bars) volts.push_back(bar.bar.volts);
    record_time_map(cr, l.map, bar_layout(), volts.data(), time);
  }
  if (!parts.chart) return;

  panel_title(cr, {l.plot_left, l.chart.top, 1, 1}, "c", kChartTitle, title_room);
  cairo_save(cr);
  cairo_translate(cr, l.chart.left - l.chart_ink.left, l.chart.top + 6 - l.chart_ink.top);
  cairo_scale(cr, l.chart_scale, l.chart_scale);
  draw_scene(s, cr, scene, time);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_translate(cr, l.legend.x, l.legend.y);
  legend(s, cr, scene);
  cairo_restore(cr);
}

}  // namespace

bool write_figure(const State& s, files::ByteSink& out, FigureFormat format, double width_pt,
                  std::string* error, const FigureParts& parts) {
  const FontsHeld fonts;
  const ChartScene scene = chart_scene(s);
  const TimeUnit time = time_unit(s.record_info.sample_interval_s, N_max);
  const auto measure = [&](double scale) {
    return ink_of([&](cairo_t* cr) {
      cairo_scale(cr, scale, scale);
      draw_scene(s, cr, scene, time);
    });
  };
  const Ink legend_ink = ink_of([&s, &scene](cairo_t* cr) { legend(s, cr, scene); });
  const Layout l = layout_of(s, width_pt, measure, legend_ink, parts);
  if (l.height > page_width(parts.tallest_pt)) {
    *error = too_tall("the record's figure", parts.tallest_pt, l.width, l.height);
    return false;
  }
  return write_page(
      out, format, l.width, l.height, [&](cairo_t* cr) { draw_figure(s, cr, scene, l, parts); },
      error);
}

}  // namespace report
