// The numbers the report files are made of: exact decimals, amplitudes free of the bar
// scale, and the facts of the record.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/test_signal.h"
#include "chart/bars.h"
#include "chart/integral.h"
#include "report/figure.h"
#include "report/figure_style.h"
#include "report/number_text.h"
#include "report/page.h"
#include "report/plot_axes.h"
#include "report/record_facts.h"
#include "report/run_figure.h"
#include "report/tables_csv.h"
#include "state/state.h"
#include "tests/core/test_state.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(NumberText, ShortestDecimalThatReadsBack) {
  EXPECT_EQ(report::shortest(0.005f), "0.005");
  EXPECT_EQ(report::shortest(0.33f), "0.33");
  EXPECT_EQ(report::shortest(600.0f), "600");
  EXPECT_EQ(report::shortest(-0.005f), "-0.005");
  EXPECT_EQ(report::shortest(0.0f), "0");
  // The float 0.33 widened to a double is not the double 0.33, and says so.
  EXPECT_EQ(report::shortest(double{0.33f}), "0.33000001311302185");
  EXPECT_EQ(report::shortest(0.1), "0.1");
  EXPECT_EQ(report::shortest(1e-300), "1e-300");
}

std::vector<ChartBar> chart_bars() {
  std::vector<ChartBar> bars;
  for_each_bar(s, [&bars](const ChartBar& b) { bars.push_back(b); });
  return bars;
}

// A bar's volts are what integral gives under a scale of 1, bit for bit, whatever the
// scale shown, and so are those of any record's bars; the height follows the scale shown.
TEST(BarVolts, FreeOfTheScaleHeightAtIt) {
  reset_program_state(s);
  fill_test_signal(s);
  s.E_masshtab = 1.0f;
  std::vector<double> unit;
  for (const ChartBar& bar : chart_bars()) {
    unit.push_back(static_cast<double>(integral(s, bar.N1, bar.N2, bar.k)));
  }
  ASSERT_EQ(unit.size(), 64u);
  std::vector<double> any_record(bar_layout().size());
  bar_amplitudes(&s.U[0], any_record.data());
  EXPECT_EQ(any_record, unit);
  for (const float scale : {600.0f, 2400.0f, 37.5f}) {
    s.E_masshtab = scale;
    const std::vector<ChartBar> bars = chart_bars();
    for (size_t b = 0; b < bars.size(); ++b) {
      EXPECT_EQ(bars[b].volts, unit[b]) << "bar " << b << " at scale " << scale;
      EXPECT_EQ(bars[b].I, static_cast<double>(integral(s, bars[b].N1, bars[b].N2, bars[b].k)));
    }
  }
  // Row 1 of the test signal: 12 high at 600, 48 at 2400 (its amplitude is 0.1014 V).
  s.E_masshtab = 2400.0f;
  EXPECT_EQ(chart_bars()[1].hight, 48);
  EXPECT_NEAR(chart_bars()[1].volts, 60.84 / 600, 0.01 / 600);
}

// A record no readout took has no codes and no time; a readout has both.
TEST(SamplesCsv, CodesAndTimeOnlyForARecordRead) {
  reset_program_state(s);
  fill_test_signal(s);
  std::vector<std::string> lines = lines_of(report::samples_csv(s));
  ASSERT_EQ(lines.size(), 1u + 9u + 4096u);
  EXPECT_EQ(lines[0], "index,code,volts");
  EXPECT_EQ(lines[1], "# camview samples, format 1");
  EXPECT_EQ(lines[2], "# read: none");
  EXPECT_EQ(lines[3], "# source: test signal");
  EXPECT_EQ(lines[8], "# volts per code: 0.005");
  EXPECT_EQ(lines[10], "0,,0");
  EXPECT_EQ(lines[10 + 256], "256,,1");

  for (int16_t i = 0; i < N_max; ++i) {
    s.datas[i] = static_cast<uint16_t>(2048 + i % 3);
    s.U[i] = static_cast<float>((s.datas[i] - 2048.0) * double{0.005f});
  }
  s.record_info = {RecordSource::kRealCard,
                   std::chrono::system_clock::time_point(std::chrono::milliseconds(1798000000250))};
  lines = lines_of(report::samples_csv(s));
  EXPECT_EQ(lines[2], "# read: 2026-12-23T04:26:40.250Z");
  EXPECT_EQ(lines[3], "# source: real card");
  EXPECT_EQ(lines[10], "0,2048,0");
  EXPECT_EQ(lines[11], "1,2049,0.005");
  EXPECT_EQ(lines[12], "2,2050,0.01");

  s.record_info = {};
  lines = lines_of(report::samples_csv(s));
  EXPECT_EQ(lines[3], "# source: none");
  EXPECT_EQ(lines[11], "1,,0.005");
}

// A known sample interval gives each sample its time and each bar its time and frequency,
// in columns after those of a record without one.
TEST(TablesCsv, TimeAndFrequencyWhereTheIntervalIsKnown) {
  reset_program_state(s);
  fill_test_signal(s);
  s.record_info.sample_interval_s = 250e-9;
  std::vector<std::string> lines = lines_of(report::samples_csv(s));
  EXPECT_EQ(lines[0], "index,code,volts,time_s");
  EXPECT_EQ(lines[10], "# sample interval: 2.5e-07 s");
  EXPECT_EQ(lines[12], "0,,0,0");
  EXPECT_EQ(lines[12 + 256], "256,,1,6.4e-05");
  EXPECT_TRUE(lines.back().starts_with("4095,,") && lines.back().ends_with(",0.00102375"))
      << lines.back();

  lines = lines_of(report::bars_csv(s));
  EXPECT_EQ(lines[0], "row,harmonic,first_sample,last_sample,amplitude,height,time_s,frequency_hz");
  // The last two cells of the bar's row.
  const auto row = [&lines](const std::string& start) {
    for (const std::string& line : lines) {
      if (line.starts_with(start)) return line.substr(line.rfind(',', line.rfind(',') - 1) + 1);
    }
    return std::string("no row");
  };
  // The harmonic's cycles per record over the record's 4096 samples of 250 ns.
  EXPECT_EQ(row("0,0,0,4095,"), "0,0");
  EXPECT_EQ(row("1,1,0,4095,"), "0,976.5625");
  EXPECT_EQ(row("6,32,3968,4095,"), "0.000992,31250");

  s.record_info.sample_interval_s = 0;
  EXPECT_EQ(lines_of(report::samples_csv(s))[0], "index,code,volts");
  EXPECT_EQ(lines_of(report::bars_csv(s))[0],
            "row,harmonic,first_sample,last_sample,amplitude,height");
}

// Figures in either format, one after the other in one run, each whole and undated.
TEST(Figure, EachFormatInOneRun) {
  reset_program_state(s);
  fill_test_signal(s);
  const std::string folder = testing::TempDir();
  for (const auto& [name, opening] : {std::pair{"figure.svg", std::string("<?xml")},
                                      {"figure.pdf", "%PDF-"},
                                      {"again.svg", "<?xml"}}) {
    const std::string path = folder + name;
    files::OutputFile out;
    ASSERT_TRUE(out.open(path)) << out.error();
    std::string error;
    ASSERT_TRUE(report::write_figure(s, out, *report::figure_format_of(path), 0, &error)) << error;
    ASSERT_TRUE(out.commit()) << out.error();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, opening.size()), opening) << name;
    EXPECT_GT(bytes.size(), 10000u) << name;
    // Nothing in it from the clock: a figure is the same bytes whenever it is made.
    EXPECT_EQ(bytes.find("CreationDate"), std::string::npos) << name;
    std::remove(path.c_str());
  }
  EXPECT_FALSE(report::figure_format_of("figure.png"));
  EXPECT_EQ(report::figure_format_of("FIGURE.PDF"), report::FigureFormat::kPdf);
}

// The time axis in the unit that gives the record's length as 1 to 999 of it, or in
// samples when the interval is not known; ticks at round values, written without noise.
TEST(FigureAxes, TimeUnitsAndRoundTicks) {
  const struct {
    double interval;
    double per_sample;
    const char* name;
  } units[] = {{0, 1, "time (samples)"},      {-1, 1, "time (samples)"},
               {1e-3, 1e-3, "time (s)"},      {1e-6, 1e-3, "time (ms)"},
               {2.5e-7, 2.5e-4, "time (ms)"}, {1e-9, 1e-3, "time (\u00b5s)"},
               {1e-12, 1e-3, "time (ns)"}};
  for (const auto& unit : units) {
    const report::TimeUnit got = report::time_unit(unit.interval, N_max);
    EXPECT_EQ(got.name, unit.name) << unit.interval;
    EXPECT_DOUBLE_EQ(got.per_sample, unit.per_sample) << unit.interval;
  }
  const report::Ticks volts = report::round_ticks(-1.06, 1.06, 5);
  std::vector<std::string> texts;
  for (const double v : volts.values) texts.push_back(report::tick_text(v, volts.decimals));
  EXPECT_EQ(texts, (std::vector<std::string>{"-1.0", "-0.5", "0", "0.5", "1.0"}));
  const report::Ticks small = report::round_ticks(0, 0.3, 3);
  texts.clear();
  for (const double v : small.values) texts.push_back(report::tick_text(v, small.decimals));
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "0.1", "0.2", "0.3"}));
}

// An axis's numbers thinned until they stand apart in the labels' font: side by side along
// a level axis, one over another along an upright one, and every other number rather than
// a lone one.
TEST(PlotAxes, TicksKeepTheirNumbersApart) {
  const report::FontsHeld fonts;  // let go after the context, as a figure's are
  const report::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
  const report::Context cr(cairo_create(surface.get()));
  using report::Along;
  const struct {
    double high, length;
    int wanted;
    Along along;
    std::vector<std::string> texts;
  } cases[] = {
      {1200, 300, 5, Along::kLevel, {"0", "500", "1000"}},  // room enough: round_ticks's
      {1200, 38, 3, Along::kLevel, {"0", "1000"}},          // "500" and "1000" would touch
      {4096, 32, 3, Along::kLevel, {"0", "4000"}},          // 0, 2000, 4000 touch; 5000 alone
      {0.2, 100, 5, Along::kUpright, {"0", "0.05", "0.10", "0.15", "0.20"}},
      {0.2, 20, 5, Along::kUpright, {"0", "0.1", "0.2"}},
      {1, 6, 5, Along::kUpright, {"0"}},                    // no room for two
  };
  for (const auto& c : cases) {
    const report::Axis axis{0, c.high, 0, c.along == Along::kLevel ? c.length : -c.length};
    const report::Ticks ticks = report::spaced_ticks(cr.get(), axis, 0, c.high, c.wanted, c.along);
    std::vector<std::string> texts;
    for (const double v : ticks.values) texts.push_back(report::tick_text(v, ticks.decimals));
    EXPECT_EQ(texts, c.texts) << c.high << " over " << c.length << " points";
  }
}

// A run's figure in either format; amplitudes that do not fit the records and the layout
// are refused before anything is written.
TEST(RunFigure, EachFormatAndInputThatDoesNotFit) {
  const std::vector<ChartBar>& layout = bar_layout();
  std::vector<double> volts;
  std::vector<std::chrono::system_clock::time_point> read_at;
  for (int r = 0; r < 3; ++r) {
    read_at.push_back(std::chrono::system_clock::time_point(std::chrono::seconds(100 + r)));
    for (size_t b = 0; b < layout.size(); ++b) volts.push_back(0.01 * (r + 1) * (b % 5));
  }
  const std::string folder = testing::TempDir();
  for (const auto& [name, opening] :
       {std::pair{"run.svg", std::string("<?xml")}, {"run.pdf", "%PDF-"}}) {
    const std::string path = folder + name;
    files::OutputFile out;
    ASSERT_TRUE(out.open(path)) << out.error();
    std::string error;
    ASSERT_TRUE(report::write_run_figure(out, *report::figure_format_of(path),
                                         {.source = "a.h5", .layout = layout, .volts = volts, .read_at = read_at},
                                         {report::RunTime::kUtc}, &error))
        << error;
    ASSERT_TRUE(out.commit()) << out.error();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, opening.size()), opening) << name;
    std::remove(path.c_str());
  }
  volts.pop_back();
  files::OutputFile out;
  ASSERT_TRUE(out.open(folder + "short.pdf")) << out.error();
  std::string error;
  EXPECT_FALSE(report::write_run_figure(out, report::FigureFormat::kPdf,
                                        {.source = "a.h5", .layout = layout, .volts = volts, .read_at = read_at},
                                        {}, &error));
  EXPECT_EQ(error, "cannot draw the run's figure: 191 amplitudes for 3 records of 64 bars");
}

}  // namespace
