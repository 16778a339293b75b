/*
 * Checks the font table and the drawing of text into a framebuffer. Most drawing tests compare the
 * whole picture with reference_text, a plain bit-by-bit model, so a missing pixel and a stray one
 * both fail. The first text test also checks cells straight from the glyph bits, which ties the
 * model itself to the expected layout.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "raster/font.h"
#include "raster/framebuffer.h"

namespace raster {
namespace {

std::vector<uint8_t> pixels(const Framebuffer& fb) {
  return {fb.data(), fb.data() + kWidth * kHeight};
}

// Every set bit of every glyph, plotted where it falls, off-screen bits dropped.
std::vector<uint8_t> reference_text(int64_t x, int64_t y, const std::string& text, uint8_t color) {
  std::vector<uint8_t> out(kWidth * kHeight, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = glyph(static_cast<unsigned char>(text[i]));
    if (!g) continue;
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        // Computed in 64 bits because a start near INT_MAX plus the cell offset would overflow
        // int. The offset uses the byte's index, so a byte without a glyph still takes up its
        // cell. Bit 7 is the leftmost column.
        const int64_t px = x + 8 * static_cast<int64_t>(i) + col;
        const int64_t py = y + row;
        if (((*g)[row] >> (7 - col) & 1) && px >= 0 && px < kWidth && py >= 0 && py < kHeight) {
          out[py * kWidth + px] = color;
        }
      }
    }
  }
  return out;
}

TEST(Font, PrintableAsciiHasDistinctGlyphsAndNothingElseHasAny) {
  const Glyph blank{};
  EXPECT_EQ(*glyph(' '), blank);
  std::set<Glyph> seen;
  for (int c = '!'; c <= '~'; ++c) {
    ASSERT_NE(glyph(static_cast<unsigned char>(c)), nullptr) << c;
    EXPECT_NE(*glyph(static_cast<unsigned char>(c)), blank) << c;
    seen.insert(*glyph(static_cast<unsigned char>(c)));
  }
  // The set drops duplicates, so its size reaches 94 only if no two glyphs are equal.
  EXPECT_EQ(seen.size(), static_cast<size_t>('~' - '!' + 1));
  for (int c : {0, 1, 9, 10, 31, 127, 128, 200, 255}) {
    EXPECT_EQ(glyph(static_cast<unsigned char>(c)), nullptr) << c;
  }
}

TEST(Text, CellsAreEightPixelsApartFromTheTopLeftCorner) {
  Framebuffer fb;
  fb.text(100, 50, "A|g", 14);
  const std::string text = "A|g";
  for (int i = 0; i < 3; ++i) {
    const Glyph& g = *glyph(static_cast<unsigned char>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const bool set = (g[row] >> (7 - col)) & 1;
        EXPECT_EQ(fb.at(100 + 8 * i + col, 50 + row), set ? 14 : 0)
            << i << " " << row << " " << col;
      }
    }
  }
  EXPECT_EQ(pixels(fb), reference_text(100, 50, text, 14));
}

TEST(Text, OnlySetBitsAreDrawnOverThePicture) {
  Framebuffer fb;
  for (int y = 0; y < 8; ++y) fb.line(0, y, 7, y, 2);
  fb.text(0, 0, "o", 15);
  const Glyph& g = *glyph('o');
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      EXPECT_EQ(fb.at(col, row), (g[row] >> (7 - col) & 1) ? 15 : 2);
    }
  }
}

TEST(Text, BytesWithoutAGlyphLeaveAnEmptyCell) {
  Framebuffer fb;
  // The literal is split because B and C are hex digits and would otherwise be read as part of the
  // escapes before them.
  fb.text(0, 0,
          std::string("\x01"
                      "B\xff"
                      "C\x7f",
                      5),
          7);
  // B is byte 1 and C is byte 3, so their cells start at x = 8 and x = 24. The cells don't
  // overlap, so OR merges the two pictures exactly.
  std::vector<uint8_t> expected = reference_text(8, 0, "B", 7);
  const std::vector<uint8_t> c = reference_text(24, 0, "C", 7);
  for (size_t i = 0; i < c.size(); ++i) expected[i] |= c[i];
  EXPECT_EQ(pixels(fb), expected);
}

TEST(Text, ClippedAtEveryEdge) {
  const std::string text = "Hello, world! ~#@";
  const struct {
    int x, y;
  } cases[] = {
      {-3, -5},           {-8 * 5 - 3, 10}, {630, 100},   {636, 476},   {0, 473},
      {-200, -7},         {639, 479},       {640, 0},     {0, 480},     {-8, -8},
      {INT_MIN, 0},       {INT_MAX, 0},     {0, INT_MIN}, {0, INT_MAX}, {INT_MAX - 3, INT_MAX - 3},
      {INT_MIN, INT_MIN},
  };
  // The text is 17 characters, 136 pixels wide. From x = -43 five cells and three columns of the
  // sixth are cut off; from x = -200 it ends before the screen begins, so nothing may be drawn.
  for (const auto& c : cases) {
    Framebuffer fb;
    fb.text(c.x, c.y, text, 11);
    EXPECT_EQ(pixels(fb), reference_text(c.x, c.y, text, 11)) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace raster
