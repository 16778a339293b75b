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
      {640, 535, {0, 507, 640, 0}},        // one row short: the picture alone, centred
      {640, 536, {0, 480, 640, 56}},       // the window's own size: just room
      {1300, 1100, {10, 974, 1280, 112}},  // the text as large as the picture's, both centred
      {1280, 1071, {0, 1015, 1280, 0}},    // one row short at twice the size
      {320, 800, {0, 520, 320, 0}},       // a shrunk picture
  };
  for (const auto& c : cases) {
    const Area picture = sdl_window::place_picture(c.w, c.h);
    EXPECT_EQ(sdl_window::place_strip(c.w, c.h, picture), c.expected) << c.w << " x " << c.h;
  }
}

TEST(StripWrapped, BrokenAtSpacesTheLastLineCut) {
  const std::string word(30, 'w');
  const std::string long_word(100, 'x');
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {"", ""}},
      {"c ended: a key stopped it", {"c ended: a key stopped it", ""}},
      // Three words of 30: two fit a line of 80 with their space.
      {word + " " + word + " " + word, {word + " " + word, word}},
      // What two lines cannot hold is cut at the end of the second.
      {word + " " + word + " " + word + " " + word + " " + word + " " + word,
       {word + " " + word, word + " " + word + " " + word.substr(0, 18)}},
      // A word longer than a line is cut where the line ends.
      {long_word, {long_word.substr(0, 80), long_word.substr(80)}},
  };
  for (const auto& c : cases) EXPECT_EQ(sdl_window::strip_wrapped(c.text, 2), c.lines) << c.text;
}

TEST(PaintStrip, LinesOfGlyphsAtTheStripsScaleCutAtItsEnd) {
  // A strip two cells wide at twice the size, inside a larger surface: its lines 4, 14, 24,
  // 34 and 44 pixels down, all but the first and the third empty.
  const int pitch_pixels = 40, rows = 120;
  std::vector<uint32_t> pixels(pitch_pixels * rows, 7);
  const Area strip{3, 2, 32, 112};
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

// Painting only what changed of the strip leaves it as a full paint of the new lines would,
// and every pixel that changes lies in an area given back.
TEST(PaintStrip, ChangesOnlyEqualAFullPaintWithinTheAreasGiven) {
  const std::string long_line(85, 'w');
  const struct {
    std::vector<std::string> before, after;
  } cases[] = {
      {{"bars 8.333 mV/pixel", "run", "x"}, {"bars 4.167 mV/pixel", "run", "x"}},
      {{"same"}, {"same"}},
      // Longer, shorter, emptied, from nothing, and more lines than before.
      {{"abc", "abcdef", "gone", ""}, {"abcdef", "abc", "", "new"}},
      {{"a"}, {"a", "", "", "", "fifth"}},
      // The last cell across, and changes past the strip's end that show nowhere.
      {{long_line}, {long_line.substr(0, 79) + "!" + long_line.substr(80)}},
      {{long_line}, {long_line.substr(0, 82) + "!!!"}},
      {{"", "", "", "", "last line"}, {"", "", "", "", "last lane"}},
  };
  for (const int scale : {1, 2}) {
    const Area strip{0, 0, raster::kWidth * scale, sdl_window::kStripHeight * scale};
    const int pitch = strip.w * 4;
    for (const auto& c : cases) {
      std::vector<uint32_t> updated(std::size_t(strip.w) * strip.h), fresh(updated.size()),
          before(updated.size());
      const auto bytes = [](std::vector<uint32_t>& p) { return reinterpret_cast<uint8_t*>(p.data()); };
      sdl_window::paint_strip(c.before, strip, 1, 0, bytes(updated), pitch);
      before = updated;
      const std::vector<Area> areas =
          sdl_window::paint_strip_changes(c.before, c.after, strip, 1, 0, bytes(updated), pitch);
      sdl_window::paint_strip(c.after, strip, 1, 0, bytes(fresh), pitch);
      const std::string what = c.after.front() + " at scale " + std::to_string(scale);
      EXPECT_EQ(updated, fresh) << what;
      for (int y = 0; y < strip.h; ++y) {
        for (int x = 0; x < strip.w; ++x) {
          const std::size_t at = std::size_t(y) * strip.w + x;
          if (before[at] == fresh[at]) continue;
          bool inside = false;
          for (const Area& a : areas) {
            inside |= x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
          }
          ASSERT_TRUE(inside) << what << ": " << x << ", " << y;
        }
      }
    }
  }
  // One changed character is one cell, on its line's glyph rows.
  const Area strip{0, 0, raster::kWidth, sdl_window::kStripHeight};
  std::vector<uint32_t> pixels(std::size_t(strip.w) * strip.h);
  EXPECT_EQ(sdl_window::paint_strip_changes({"", "ab"}, {"", "xb"}, strip, 1, 0,
                                            reinterpret_cast<uint8_t*>(pixels.data()), strip.w * 4),
            (std::vector<Area>{{0, 14, 8, 8}}));
}

}  // namespace
