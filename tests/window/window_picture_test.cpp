#include "sdl_window/window_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using raster::kHeight;
using raster::kWidth;
using sdl_window::Area;

TEST(PlacePicture, LargestWholeScaleCentredOrShrunkWithItsShape) {
  const struct {
    int w, h;
    Area expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      // With room for the status strip, the picture and the strip are centred together.
      {1300, 1000, {10, 20, 1280, 960}},
      {1279, 959, {319, 211, 640, 480}},
      {1920, 1080, {320, 4, 1280, 960}},
      {320, 480, {0, 120, 320, 240}},
      {640, 536, {0, 0, 640, 480}},
      {640, 535, {0, 27, 640, 480}},
      {640, 100, {253, 0, 133, 100}},
      {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sdl_window::place_picture(c.w, c.h), c.expected) << c.w << " x " << c.h;
  }
}

TEST(ChangedAreas, RunsOfChangedColumnsInBandsOfRows) {
  raster::Framebuffer before, after;
  EXPECT_TRUE(sdl_window::changed_areas(before, after).empty());
  after.line(5, 3, 5, 3, 12);
  EXPECT_EQ(sdl_window::changed_areas(before, after), (std::vector<Area>{{5, 3, 1, 1}}));
  // Columns far apart are two areas, each from its own first to its last changed row.
  after.line(100, 10, 200, 12, 10);
  after.line(639, 479, 630, 479, 9);
  EXPECT_EQ(sdl_window::changed_areas(before, after),
            (std::vector<Area>{{5, 3, 1, 1}, {100, 10, 101, 3}, {630, 479, 10, 1}}));
  EXPECT_TRUE(sdl_window::changed_areas(after, after).empty());

  // Words of 8 columns: two unchanged words between changes join them, three do not; rows
  // 15 and 16 lie in two bands.
  const struct {
    int x1, y1, x2, y2;
    std::vector<Area> areas;
  } pairs[] = {
      {7, 40, 24, 41, {{7, 40, 18, 2}}},
      {7, 40, 32, 41, {{7, 40, 1, 1}, {32, 41, 1, 1}}},
      {0, 15, 0, 16, {{0, 15, 1, 1}, {0, 16, 1, 1}}},
      {639, 0, 632, 0, {{632, 0, 8, 1}}},
  };
  for (const auto& p : pairs) {
    raster::Framebuffer changed;
    changed.line(p.x1, p.y1, p.x1, p.y1, 3);
    changed.line(p.x2, p.y2, p.x2, p.y2, 3);
    EXPECT_EQ(sdl_window::changed_areas(before, changed), p.areas) << p.x1 << ", " << p.y1;
  }
}

// Window pixels, 32 bits each, with room to spare on every side of the window.
struct Window {
  // Each row has 4 spare pixels on either side, and there is a spare row above and below.
  // Everything starts as 0xDEAD, a value outside the colour table, so untouched pixels can be told
  // apart.
  Window(int w, int h) : w(w), h(h), pixels(static_cast<size_t>(w + 8) * (h + 2), 0xDEAD) {}
  // Skips the spare row, w + 8 pixels, and then the 4 spare pixels on the left; at() must use the
  // same offsets.
  uint8_t* first() { return reinterpret_cast<uint8_t*>(pixels.data() + w + 8 + 4); }
  // In bytes and over the spare pixels too: 648 * 4 = 2592 for a window 640 wide.
  int pitch() const { return (w + 8) * 4; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y + 1) * (w + 8) + 4 + x]; }
  int w, h;
  std::vector<uint32_t> pixels;
};

// Colour n shown as n + 100, so that an unpainted pixel stands out.
constexpr uint32_t kColors[16] = {100, 101, 102, 103, 104, 105, 106, 107,
                                  108, 109, 110, 111, 112, 113, 114, 115};

// Columns 0 to 15 hold one colour each, so every table entry is used, and the slanted line and the
// text add fine detail. The line starts and ends beyond the picture's sides.
raster::Framebuffer test_picture() {
  raster::Framebuffer picture;
  for (int c = 0; c < 16; ++c) picture.line(c, 0, c, 479, static_cast<uint8_t>(c));
  picture.line(-50, 470, 700, 3, 14);
  picture.text(300, 200, "Gain 1/4", 15);
  return picture;
}

TEST(PaintArea, EveryWindowPixelShowsThePicturePixelItFallsOn) {
  const raster::Framebuffer picture = test_picture();
  for (const auto& [w, h] :
       {std::pair{640, 480}, {1300, 1000}, {2000, 1500}, {2600, 1940}, {320, 240}, {500, 400}}) {
    Window window(w, h);
    const Area placement = sdl_window::place_picture(w, h);
    sdl_window::paint_area(picture, {0, 0, kWidth, kHeight}, placement, kColors, window.first(),
                           window.pitch());
    // Mismatches are counted and checked once per size, as a failure message for each of up to
    // five million pixels would bury the result.
    int wrong = 0, outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int px = x - placement.x, py = y - placement.y;
        if (px < 0 || py < 0 || px >= placement.w || py >= placement.h) {
          outside += window.at(x, y) != 0xDEAD;
          continue;
        }
        // The division rounds down: in a placement 500 wide, pixel 499 shows column 499 * 640 /
        // 500 = 638.
        const uint8_t shown = picture.at(static_cast<int>(int64_t{px} * kWidth / placement.w),
                                         static_cast<int>(int64_t{py} * kHeight / placement.h));
        wrong += window.at(x, y) != kColors[shown];
      }
    }
    EXPECT_EQ(wrong, 0) << w << " x " << h;
    EXPECT_EQ(outside, 0) << w << " x " << h;
  }
}

// Painting only what changed leaves the window as a full paint of the new picture would.
TEST(PaintArea, ChangesOnlyEqualAFullPaint) {
  const raster::Framebuffer before = test_picture();
  raster::Framebuffer after = before;
  after.line(10, 10, 600, 30, 12);
  after.line(300, 400, 301, 470, 0);
  after.text(0, 472, "Readout abandoned", 11);
  // At the picture's corners and across the edges of the words and bands changes are found in.
  for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {639, 479}, {7, 15}, {8, 16}, {231, 47}, {232, 48}}) {
    after.line(x, y, x, y, 13);
  }
  for (const auto& [w, h] : {std::pair{1280, 960}, {700, 500}, {400, 300}}) {
    const Area placement = sdl_window::place_picture(w, h);
    Window updated(w, h), fresh(w, h);
    const Area whole{0, 0, kWidth, kHeight};
    sdl_window::paint_area(before, whole, placement, kColors, updated.first(), updated.pitch());
    for (const Area& area : sdl_window::changed_areas(before, after)) {
      sdl_window::paint_area(after, area, placement, kColors, updated.first(), updated.pitch());
    }
    sdl_window::paint_area(after, whole, placement, kColors, fresh.first(), fresh.pitch());
    EXPECT_EQ(updated.pixels, fresh.pixels) << w << " x " << h;
  }
}

TEST(WindowArea, ThePixelsThatShowAnArea) {
  // The placement is twice the picture's size, so x = 10 + 3 * 2 = 16 and y = 20 + 4 * 2 = 28,
  // with both sides doubled.
  EXPECT_EQ(sdl_window::window_area({3, 4, 5, 6}, {10, 20, 1280, 960}), (Area{16, 28, 10, 12}));
  EXPECT_EQ(sdl_window::window_area({0, 0, 640, 480}, {0, 120, 320, 240}),
            (Area{0, 120, 320, 240}));
  // Shrunk, a single picture pixel may show in no window pixel at all.
  EXPECT_EQ(sdl_window::window_area({1, 0, 1, 1}, {0, 0, 320, 240}).w, 0);
}

}  // namespace
