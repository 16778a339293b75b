#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

#include "raster/bresenham.h"
#include "raster/framebuffer.h"
#include "raster/line_pixels.h"

namespace raster {
namespace {

using Pixels = std::vector<std::pair<int, int>>;

struct Line {
  int x1, y1, x2, y2;
};

// The whole unclipped line, step by step from the first point, as the textbook loop draws it.
Pixels reference_line(const Line& l) {
  Pixels out;
  const int64_t dx = std::llabs(int64_t{l.x2} - l.x1);
  const int64_t dy = std::llabs(int64_t{l.y2} - l.y1);
  const int sx = l.x2 < l.x1 ? -1 : 1;
  const int sy = l.y2 < l.y1 ? -1 : 1;
  int x = l.x1;
  int y = l.y1;
  if (dx >= dy) {
    int64_t d = 2 * dy - dx;
    for (int64_t i = 0; i <= dx; ++i, x += sx) {
      out.emplace_back(x, y);
      if (d > 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
    }
  } else {
    int64_t d = 2 * dx - dy;
    for (int64_t i = 0; i <= dy; ++i, y += sy) {
      out.emplace_back(x, y);
      if (d > 0) {
        x += sx;
        d -= 2 * dy;
      }
      d += 2 * dx;
    }
  }
  return out;
}

bool on_screen(int x, int y) {
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

Pixels reference_visible(const Line& l) {
  Pixels out;
  for (const auto& [x, y] : reference_line(l)) {
    if (on_screen(x, y)) out.emplace_back(x, y);
  }
  return out;
}

Pixels clipped(const Line& l) {
  const BresenhamLine line(l.x1, l.y1, l.x2, l.y2);
  Pixels out;
  line.walk(line.visible(kWidth, kHeight), [&](int x, int y) { out.emplace_back(x, y); });
  return out;
}

Pixels through_line_pixels(const Line& l) {
  Pixels out;
  for_each_line_pixel(l.x1, l.y1, l.x2, l.y2,
                      [&](int at) { out.emplace_back(at % kWidth, at / kWidth); });
  return out;
}

// The clipped walk, and the rasteriser that draws and gathers, give exactly the visible
// pixels of the full line, in order; the clipped walk steps over nothing else: its span is
// as long as the pixel list, whatever the line's full length.
void expect_matches_reference(const Line& l) {
  const Pixels expected = reference_visible(l);
  EXPECT_EQ(clipped(l), expected) << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
  EXPECT_EQ(through_line_pixels(l), expected)
      << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
  const BresenhamLine line(l.x1, l.y1, l.x2, l.y2);
  EXPECT_EQ(line.visible(kWidth, kHeight).size(), static_cast<int64_t>(expected.size()));
}

std::vector<Line> random_lines(int count, int low, int high, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(low, high);
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) lines.push_back({coord(rng), coord(rng), coord(rng), coord(rng)});
  return lines;
}

struct RandomRange {
  const char* name;
  int low, high, count;
};

// A range as a failure names it: "AroundTheScreen (3000 lines, ends -3000 to 3000)".
void PrintTo(const RandomRange& range, std::ostream* out) {
  *out << range.name << " (" << range.count << " lines, ends " << range.low << " to " << range.high
       << ")";
}

class RandomLines : public testing::TestWithParam<RandomRange> {};

TEST_P(RandomLines, MatchReferencePixelForPixel) {
  const RandomRange r = GetParam();
  const std::vector<Line> lines = random_lines(r.count, r.low, r.high, 1234u + r.count);
  Framebuffer fb;
  std::vector<uint8_t> expected(kWidth * kHeight, 0);
  uint8_t color = 1;
  for (const Line& l : lines) {
    expect_matches_reference(l);
    fb.line(l.x1, l.y1, l.x2, l.y2, color);
    for (const auto& [x, y] : reference_visible(l)) expected[y * kWidth + x] = color;
    color = color % 15 + 1;
  }
  EXPECT_EQ(std::vector<uint8_t>(fb.data(), fb.data() + kWidth * kHeight), expected);

  // The same lines passed on in one call, in one colour.
  std::vector<Point> ends;
  for (const Line& l : lines) {
    ends.push_back({static_cast<int16_t>(l.x1), static_cast<int16_t>(l.y1)});
    ends.push_back({static_cast<int16_t>(l.x2), static_cast<int16_t>(l.y2)});
  }
  Framebuffer one_by_one, together;
  for (const Line& l : lines) one_by_one.line(l.x1, l.y1, l.x2, l.y2, 9);
  together.lines_between(ends.data(), lines.size(), 9);
  EXPECT_EQ(std::memcmp(together.data(), one_by_one.data(), kWidth * kHeight), 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomLines,
                         testing::Values(RandomRange{"AroundTheScreen", -3000, 3000, 3000},
                                         RandomRange{"NearTheEdges", -40, 680, 3000},
                                         RandomRange{"OnThePicture", 0, 479, 3000},
                                         RandomRange{"Full16Bit", INT16_MIN, INT16_MAX, 300}),
                         [](const testing::TestParamInfo<RandomRange>& info) {
                           return info.param.name;
                         });

// Every line of up to 64 pixels each way from the corners and the middle: the rasteriser
// sets runs of pixels in words, chosen by the line's slope and length, and a word one byte
// too long or too short shows only in such a line. The whole picture is compared, so a
// store off the line shows too.
TEST(Line, EveryShortLineFromCornersAndMiddleMatchesReference) {
  Framebuffer fb;
  std::vector<uint8_t> expected(kWidth * kHeight, 0);
  const std::pair<int, int> starts[] = {
      {0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {320, 240}};
  for (const auto& [x, y] : starts) {
    for (int dx = -64; dx <= 64; ++dx) {
      for (int dy = -64; dy <= 64; ++dy) {
        const Line l{x, y, x + dx, y + dy};
        const Pixels pixels = reference_visible(l);
        fb.line(l.x1, l.y1, l.x2, l.y2, 7);
        for (const auto& [px, py] : pixels) expected[py * kWidth + px] = 7;
        // Compared in place: a copy of the picture for each of 80,000 lines costs more than
        // all the drawing.
        ASSERT_EQ(std::memcmp(fb.data(), expected.data(), expected.size()), 0)
            << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2;
        ASSERT_EQ(through_line_pixels(l), pixels);
        fb.line(l.x1, l.y1, l.x2, l.y2, 0);
        for (const auto& [px, py] : pixels) expected[py * kWidth + px] = 0;
      }
    }
  }
}

TEST(Line, FarOffEndPointsMatchReference) {
  const int lo = INT16_MIN;
  const int hi = INT16_MAX;
  const Line cases[] = {
      {lo, lo, hi, hi},   {hi, hi, lo, lo},
      {lo, hi, hi, lo},   {lo, 240, hi, 240},
      {320, lo, 320, hi}, {lo, 0, hi, 1},
      {lo, 479, hi, 478}, {0, lo, 1, hi},
      {lo, lo, lo, hi},   {hi, lo, hi, hi},
      {lo, lo, 639, 479}, {hi, hi, 0, 0},
      {lo, 100, 100, hi}, {-20000, 30000, 30000, -19999},
  };
  for (const Line& l : cases) expect_matches_reference(l);

  Framebuffer fb;
  fb.line(lo, 240, hi, 240, 15);
  for (int x = 0; x < kWidth; ++x) ASSERT_EQ(fb.at(x, 240), 15) << x;
}

TEST(Line, ExactHalvesGoTowardsTheFirstPoint) {
  const struct {
    Line line;
    Pixels pixels;
  } cases[] = {
      {{5, 5, 5, 5}, {{5, 5}}},
      {{0, 0, 2, 1}, {{0, 0}, {1, 0}, {2, 1}}},
      {{2, 1, 0, 0}, {{2, 1}, {1, 1}, {0, 0}}},
      {{0, 0, 1, 2}, {{0, 0}, {0, 1}, {1, 2}}},
      {{3, 3, 0, 0}, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      {{0, 0, 4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipped(c.line), c.pixels);
    EXPECT_EQ(reference_line(c.line), c.pixels);
  }
}

TEST(Line, EndPointsAndSinglePoints) {
  Framebuffer fb;
  fb.line(0, 0, 0, 0, 9);
  fb.line(639, 479, 639, 479, 10);
  fb.line(-1, 0, -1, 0, 11);    // off the left edge: nothing
  fb.line(640, 5, 640, 5, 11);  // off the right edge: nothing
  fb.line(10, 20, 30, 27, 12);
  EXPECT_EQ(fb.at(0, 0), 9);
  EXPECT_EQ(fb.at(639, 479), 10);
  EXPECT_EQ(fb.at(10, 20), 12);
  EXPECT_EQ(fb.at(30, 27), 12);
  int drawn = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) drawn += fb.data()[i] != 0;
  EXPECT_EQ(drawn, 2 + 21);
}

TEST(Line, WiderThan16BitCoordinatesDrawNothing) {
  Framebuffer fb;
  fb.line(INT16_MIN - 1, 0, 100, 100, 15);
  fb.line(0, 0, 100, INT16_MAX + 1, 15);
  for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(fb.data()[i], 0);
}

TEST(Palette, StandardSixteenColours) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) {
    const Rgb c = kPalette[i];
    EXPECT_EQ(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b, expected[i]) << i;
  }
}

TEST(Palette, IndicesKeepTheirLowFourBits) {
  Framebuffer fb;
  fb.line(1, 1, 1, 1, 0x1C);
  fb.text(8, 8, "#", 0xF3);
  EXPECT_EQ(fb.at(1, 1), 12);
  bool any = false;
  for (int y = 8; y < 16; ++y) {
    for (int x = 8; x < 16; ++x) {
      if (fb.at(x, y)) {
        EXPECT_EQ(fb.at(x, y), 3);
        any = true;
      }
    }
  }
  EXPECT_TRUE(any);
}

}  // namespace
}  // namespace raster
