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
#include "chart/integral.h"
#include "report/figure.h"
#include "report/measured_bars.h"
#include "report/number_text.h"
#include "report/record_facts.h"
#include "report/tables_csv.h"
#include "state/state.h"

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

// The amplitude is what integral gives under a scale of 1, bit for bit, whatever the scale
// shown; the height follows the scale shown; and the scale is as it was afterwards.
TEST(MeasuredBars, AmplitudeFreeOfTheScaleHeightAtIt) {
  reset_program_state();
  fill_test_signal();
  E_masshtab = 1.0f;
  std::vector<double> unit;
  for (const ChartBar& bar : [] {
         std::vector<ChartBar> bars;
         for_each_bar([&bars](const ChartBar& b) { bars.push_back(b); });
         return bars;
       }()) {
    unit.push_back(static_cast<double>(integral(bar.N1, bar.N2, bar.k)));
  }
  ASSERT_EQ(unit.size(), 64u);
  for (const float scale : {600.0f, 2400.0f, 37.5f}) {
    E_masshtab = scale;
    const std::vector<report::MeasuredBar> bars = report::measured_bars();
    ASSERT_EQ(bars.size(), 64u);
    EXPECT_EQ(E_masshtab, scale);
    for (size_t b = 0; b < bars.size(); ++b) {
      EXPECT_EQ(bars[b].amplitude, unit[b]) << "bar " << b << " at scale " << scale;
      EXPECT_EQ(bars[b].bar.I,
                static_cast<double>(integral(bars[b].bar.N1, bars[b].bar.N2, bars[b].bar.k)));
    }
  }
  // Row 1 of the test signal: 12 high at 600, 48 at 2400 (its amplitude is 0.1014 V).
  E_masshtab = 2400.0f;
  EXPECT_EQ(report::measured_bars()[1].bar.hight, 48);
  EXPECT_NEAR(report::measured_bars()[1].amplitude, 60.84 / 600, 0.01 / 600);
}

// A record no readout took has no codes and no time; a readout has both.
TEST(SamplesCsv, CodesAndTimeOnlyForARecordRead) {
  reset_program_state();
  fill_test_signal();
  std::vector<std::string> lines = lines_of(report::samples_csv());
  ASSERT_EQ(lines.size(), 1u + 9u + 4096u);
  EXPECT_EQ(lines[0], "index,code,volts");
  EXPECT_EQ(lines[1], "# camview samples, format 1");
  EXPECT_EQ(lines[2], "# read: none");
  EXPECT_EQ(lines[3], "# source: test signal");
  EXPECT_EQ(lines[8], "# volts per code: 0.005");
  EXPECT_EQ(lines[10], "0,,0");
  EXPECT_EQ(lines[10 + 256], "256,,1");

  for (int16_t i = 0; i < N_max; ++i) {
    datas[i] = static_cast<uint16_t>(2048 + i % 3);
    U[i] = static_cast<float>((datas[i] - 2048.0) * double{0.005f});
  }
  record_info = {RecordSource::kRealCard,
                 std::chrono::system_clock::time_point(std::chrono::milliseconds(1798000000250))};
  lines = lines_of(report::samples_csv());
  EXPECT_EQ(lines[2], "# read: 2026-12-23T04:26:40.250Z");
  EXPECT_EQ(lines[3], "# source: real card");
  EXPECT_EQ(lines[10], "0,2048,0");
  EXPECT_EQ(lines[11], "1,2049,0.005");
  EXPECT_EQ(lines[12], "2,2050,0.01");

  record_info = {};
  lines = lines_of(report::samples_csv());
  EXPECT_EQ(lines[3], "# source: none");
  EXPECT_EQ(lines[11], "1,,0.005");
}

// A known sample interval gives each sample its time and each bar its time and frequency,
// in columns after those of a record without one.
TEST(TablesCsv, TimeAndFrequencyWhereTheIntervalIsKnown) {
  reset_program_state();
  fill_test_signal();
  record_info.sample_interval_s = 250e-9;
  std::vector<std::string> lines = lines_of(report::samples_csv());
  EXPECT_EQ(lines[0], "index,code,volts,time_s");
  EXPECT_EQ(lines[10], "# sample interval: 2.5e-07 s");
  EXPECT_EQ(lines[12], "0,,0,0");
  EXPECT_EQ(lines[12 + 256], "256,,1,6.4e-05");
  EXPECT_TRUE(lines.back().starts_with("4095,,") && lines.back().ends_with(",0.00102375"))
      << lines.back();

  lines = lines_of(report::bars_csv());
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

  record_info.sample_interval_s = 0;
  EXPECT_EQ(lines_of(report::samples_csv())[0], "index,code,volts");
  EXPECT_EQ(lines_of(report::bars_csv())[0],
            "row,harmonic,first_sample,last_sample,amplitude,height");
}

// Figures in either format, one after the other in one run, each whole.
TEST(Figure, EachFormatInOneRun) {
  reset_program_state();
  fill_test_signal();
  const std::string folder = testing::TempDir();
  for (const auto& [name, opening] : {std::pair{"figure.svg", std::string("<?xml")},
                                      {"figure.pdf", "%PDF-"},
                                      {"again.svg", "<?xml"}}) {
    const std::string path = folder + name;
    files::OutputFile out;
    ASSERT_TRUE(out.open(path)) << out.error();
    std::string error;
    ASSERT_TRUE(report::write_figure(out, *report::figure_format_of(path), &error)) << error;
    ASSERT_TRUE(out.commit()) << out.error();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes.substr(0, opening.size()), opening) << name;
    EXPECT_GT(bytes.size(), 10000u) << name;
    std::remove(path.c_str());
  }
  EXPECT_FALSE(report::figure_format_of("figure.png"));
  EXPECT_EQ(report::figure_format_of("FIGURE.PDF"), report::FigureFormat::kPdf);
}

}  // namespace
