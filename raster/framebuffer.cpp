#include "raster/framebuffer.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "raster/font.h"
#include "raster/line_pixels.h"
#include "raster/short_lines.h"

namespace raster {

void Framebuffer::clear() {
  pixels_.fill(0);
}

void Framebuffer::plot(int x, int y, uint8_t color) {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  pixels_[y * kWidth + x] = color & kColorMask;
}

namespace {

// Sets the count bytes from p, count being least or least + 1, with words of a size no
// larger than least: as many whole words as fit in least, and one more ending at the last
// byte, overlapping the others. No loop over single bytes, and for the runs of a line the
// same stores each time.
template <typename Word>
void fill_words(uint8_t* p, int count, int least, uint64_t color_bytes) {
  const auto word = static_cast<Word>(color_bytes);
  constexpr int size = sizeof(Word);
  for (int n = 0; n + size <= least; n += size) std::memcpy(p + n, &word, size);
  std::memcpy(p + count - size, &word, size);
}

// Sets the pixels of a line for for_each_line_run, choosing how to set a line's runs once
// a line, so that the loop over its runs holds no choice but the run's length.
struct LineDrawer {
  uint8_t* pixels;
  uint8_t c;

  void one(int at) { pixels[at] = c; }

  // Setting a slot again costs less than a mispredicted test of the count: only the few
  // longer lines test twice.
  void short_line(int first, const int16_t* offsets, int count) {
    uint8_t* p = pixels + first;
    const uint8_t color = c;  // in a register: a store through p could change c
    p[offsets[0]] = color;
    p[offsets[1]] = color;
    if (count <= 2) return;
    p[offsets[2]] = color;
    p[offsets[3]] = color;
    if (count <= 4) return;
    for (int n = 4; n <= kShortReach; ++n) p[offsets[n]] = color;
  }

  template <typename Walk>
  void runs(int step, int q, Walk&& walk) {
    if (step != 1 && step != -1) {
      walk([&](int first, int count, int) {
        for (int n = 0; n < count; ++n, first += step) pixels[first] = c;
      });
    } else if (q >= 8) {
      row_runs<uint64_t>(step, walk);
    } else if (q >= 4) {
      row_runs<uint32_t>(step, walk);
    } else if (q >= 2) {
      row_runs<uint16_t>(step, walk);
    } else {
      row_runs<uint8_t>(step, walk);
    }
  }

  // Runs along a row, in words of this size; the first and last runs of a line can be
  // shorter than a word.
  template <typename Word, typename Walk>
  void row_runs(int step, Walk& walk) {
    const uint64_t bytes = c * uint64_t{0x0101010101010101};
    walk([&](int first, int count, int least) {
      uint8_t* row = pixels + (step > 0 ? first : first - count + 1);
      if (least >= static_cast<int>(sizeof(Word))) {
        fill_words<Word>(row, count, least, bytes);
      } else {
        for (int n = 0; n < count; ++n) row[n] = c;
      }
    });
  }
};

}  // namespace

void Framebuffer::line(int x1, int y1, int x2, int y2, uint8_t color) {
  LineDrawer draw{pixels_.data(), static_cast<uint8_t>(color & kColorMask)};
  for_each_line_run(x1, y1, x2, y2, draw);
}

void Framebuffer::lines_through(const Point* points, size_t count, uint8_t color) {
  LineDrawer draw{pixels_.data(), static_cast<uint8_t>(color & kColorMask)};
  for (size_t i = 1; i < count; ++i)
    for_each_line_run(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, draw);
}

void Framebuffer::lines_between(const Point* ends, size_t count, uint8_t color) {
  LineDrawer draw{pixels_.data(), static_cast<uint8_t>(color & kColorMask)};
  for (size_t n = 0; n < count; ++n)
    for_each_line_run(ends[2 * n].x, ends[2 * n].y, ends[2 * n + 1].x, ends[2 * n + 1].y, draw);
}

void Framebuffer::fill(const uint32_t* offsets, size_t count, uint8_t color) {
  const uint8_t c = color & kColorMask;
  for (size_t i = 0; i < count; ++i) pixels_[offsets[i]] = c;
}

namespace {

// For each glyph row, the mask of its set pixels as 8 bytes in picture order: the leftmost
// pixel (bit 7) is the byte at the lowest address.
constexpr std::array<uint64_t, 256> kRowMasks = [] {
  std::array<uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int col = 0; col < kGlyphSize; ++col) {
      if (bits & (0x80 >> col)) masks[bits] |= uint64_t{0xFF} << (8 * col);
    }
  }
  return masks;
}();

}  // namespace

// A cell wholly on the picture has each of its rows set in one 8-byte write; a cell across
// an edge is plotted pixel by pixel.
void Framebuffer::text(int x, int y, std::string_view text, uint8_t color) {
  static_assert(std::endian::native == std::endian::little && kGlyphSize == 8);
  if (y >= kHeight || int64_t{y} + kGlyphSize <= 0) return;
  const bool rows_inside = y >= 0 && y + kGlyphSize <= kHeight;
  const uint64_t color_bytes = static_cast<uint64_t>(color & kColorMask) * 0x0101010101010101u;
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t cell_x = x + static_cast<int64_t>(i) * kGlyphSize;
    if (cell_x >= kWidth) break;
    if (cell_x + kGlyphSize <= 0) continue;
    const Glyph* g = glyph(static_cast<unsigned char>(text[i]));
    if (!g) continue;
    if (rows_inside && cell_x >= 0 && cell_x + kGlyphSize <= kWidth) {
      uint8_t* cell = pixels_.data() + y * kWidth + cell_x;
      for (int row = 0; row < kGlyphSize; ++row, cell += kWidth) {
        const uint64_t mask = kRowMasks[(*g)[row]];
        uint64_t pixels;
        std::memcpy(&pixels, cell, sizeof pixels);
        pixels = (pixels & ~mask) | (color_bytes & mask);
        std::memcpy(cell, &pixels, sizeof pixels);
      }
      continue;
    }
    for (int row = 0; row < kGlyphSize; ++row) {
      for (int col = 0; col < kGlyphSize; ++col) {
        if ((*g)[row] & (0x80 >> col)) plot(static_cast<int>(cell_x) + col, y + row, color);
      }
    }
  }
}

}  // namespace raster
