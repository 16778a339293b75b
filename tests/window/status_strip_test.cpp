#include "sdl_window/status_strip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/font.h"

namespace {

using sdl_window::Area;

TEST(StatusText, SourceTimeScaleAndIntervalWhenKnown) {
  using std::chrono::milliseconds;
  RecordInfo read;
  read.source = RecordSource::kSimulatedBench;
  read.read_at = std::chrono::system_clock::time_point(milliseconds(1797950377125));
  RecordInfo timed = read;
  timed.source = RecordSource::kRealCard;
  timed.sample_interval_s = 1e-5;
  RecordInfo test_signal;
  test_signal.source = RecordSource::kTestSignal;
  const struct {
    RecordInfo info;
    float scale;
    const char* text;
  } cases[] = {
      // At the scale of 600, an amplitude of 0.1 V stands 12 pixels high.
      {test_signal, 600, "test signal   bars 8.333 mV/pixel"},
      {read, 1200, "simulated bench 2026-12-22T14:39:37.125Z   bars 4.167 mV/pixel"},
      {timed, 2.5f, "real card 2026-12-22T14:39:37.125Z   bars 2 V/pixel   10 us/sample"},
      {RecordInfo{}, 600, "no record   bars 8.333 mV/pixel"},
      // Beyond the prefixes, in powers of ten.
      {test_signal, 5e-20f, "test signal   bars 1.000e+20 V/pixel"},
  };
  for (const auto& c : cases) EXPECT_EQ(sdl_window::status_text(c.info, c.scale), c.text);
  // The longest a record's text gets still fits the width of a picture at any scale.
  timed.sample_interval_s = 999.9e-9;
  EXPECT_LE(sdl_window::status_text(timed, 1.5e-4f).size(), 640u / raster::kGlyphSize);
}

TEST(PlaceStrip, BelowAWholeScalePictureWhereThereIsRoom) {
  const struct {
    int w, h;
    Area expected;
  } cases[] = {
      {640, 480, {0, 480, 640, 0}},       // the picture's own size: no room
      {640, 525, {0, 502, 640, 0}},       // one row short: the picture alone, centred
      {640, 526, {0, 480, 640, 46}},      // the window's own size: just room
      {1300, 1100, {10, 984, 1280, 92}},  // the text as large as the picture's, both centred
      {1280, 1051, {0, 1005, 1280, 0}},   // one row short at twice the size
      {320, 800, {0, 520, 320, 0}},       // a shrunk picture
  };
  for (const auto& c : cases) {
    const Area picture = sdl_window::place_picture(c.w, c.h);
    EXPECT_EQ(sdl_window::place_strip(c.w, c.h, picture), c.expected) << c.w << " x " << c.h;
  }
}

TEST(PaintStrip, LinesOfGlyphsAtTheStripsScaleCutAtItsEnd) {
  // A strip two cells wide at twice the size, inside a larger surface: its lines 4, 14, 24
  // and 34 pixels down, the second and the fourth empty.
  const int pitch_pixels = 40, rows = 100;
  std::vector<uint32_t> pixels(pitch_pixels * rows, 7);
  const Area strip{3, 2, 32, 92};
  sdl_window::paint_strip({"A!x", "", "Bq"}, strip, 1, 0, reinterpret_cast<uint8_t*>(pixels.data()),
                          pitch_pixels * 4);
  const char* const lines[] = {"A!", "  ", "Bq"};
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < pitch_pixels; ++x) {
      uint32_t expected = 7;  // outside the strip, untouched
      if (x >= strip.x && x < strip.x + strip.w && y >= strip.y && y < strip.y + strip.h) {
        const int sx = (x - strip.x) / 2, sy = (y - strip.y) / 2;
        expected = 0;
        for (int line = 0; line < 3; ++line) {
          const int row = sy - 4 - 10 * line;
          if (row >= 0 && row < 8) {
            const raster::Glyph& glyph = *raster::glyph(lines[line][sx / 8]);
            expected = glyph[row] >> (7 - sx % 8) & 1;
          }
        }
      }
      ASSERT_EQ(pixels[y * pitch_pixels + x], expected) << x << ", " << y;
    }
  }
}

}  // namespace
