#include "raster/polyline_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "raster/framebuffer.h"

namespace raster {
namespace {

using Pixels = std::vector<uint8_t>;

Pixels pixels_of(const Framebuffer& picture) {
  return Pixels(picture.data(), picture.data() + kWidth * kHeight);
}

std::vector<Point> random_points(size_t count, int low, int high, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> coord(low, high);
  std::vector<Point> points;
  for (size_t i = 0; i < count; ++i)
    points.push_back({static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng))});
  return points;
}

// Short steps, as the waveform trace takes: some longer than a look-up covers, some across
// the picture's edges.
std::vector<Point> random_walk(size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> step(-8, 8);
  std::vector<Point> points{{2, 2}};
  while (points.size() < count) {
    const Point last = points.back();
    points.push_back({static_cast<int16_t>(std::clamp(last.x + step(rng), -3, kWidth + 2)),
                      static_cast<int16_t>(std::clamp(last.y + step(rng), -3, kHeight + 2))});
  }
  return points;
}

// A picture with something on it already, for the lines to overwrite.
Framebuffer scribbled() {
  Framebuffer picture;
  for (int i = 0; i < 200; ++i) picture.line(i * 3, 0, 639 - i * 2, 479, static_cast<uint8_t>(i));
  return picture;
}

Pixels line_by_line(const std::vector<Point>& points, uint8_t color) {
  Framebuffer picture = scribbled();
  for (size_t i = 1; i < points.size(); ++i)
    picture.line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, color);
  return pixels_of(picture);
}

Pixels through_runs(PolylinePixels& runs, const std::vector<Point>& points, uint8_t color) {
  Framebuffer picture = scribbled();
  runs.draw(points.data(), points.size(), color, picture);
  return pixels_of(picture);
}

// Drawn the first time, set from the gathered pixels after: the same picture each time,
// whether the lines stay on the picture or run off it, and whatever run came before.
TEST(PolylinePixels, SamePictureAsLineByLine) {
  const std::vector<std::vector<Point>> runs_of_points = {
      random_points(4096, 0, 479, 1),  random_walk(20000, 6),
      random_points(500, -40, 680, 2), random_points(50, INT16_MIN, INT16_MAX, 3),
      random_points(1, 0, 479, 4),     {}};
  PolylinePixels runs;
  for (const auto& points : runs_of_points) {
    const Pixels expected = line_by_line(points, 14);
    for (int time = 0; time < 3; ++time) {
      EXPECT_EQ(through_runs(runs, points, 14), expected) << points.size() << " points";
    }
    // The colour is the caller's each time, and only its palette bits count.
    EXPECT_EQ(through_runs(runs, points, 9 | 0x30), line_by_line(points, 9));
  }
}

// Any change of a point is a new run, even of one pixel.
TEST(PolylinePixels, AChangedPointIsDrawnAfresh) {
  std::vector<Point> points = random_points(300, 0, 479, 5);
  PolylinePixels runs;
  through_runs(runs, points, 12);
  through_runs(runs, points, 12);
  points[150].x = static_cast<int16_t>(points[150].x + 1);
  EXPECT_FALSE(runs.holds(points.data(), points.size()));
  EXPECT_EQ(through_runs(runs, points, 12), line_by_line(points, 12));
  EXPECT_EQ(through_runs(runs, points, 12), line_by_line(points, 12));
  points.pop_back();
  EXPECT_EQ(through_runs(runs, points, 12), line_by_line(points, 12));
}

}  // namespace
}  // namespace raster
