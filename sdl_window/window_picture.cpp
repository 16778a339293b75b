#include "sdl_window/window_picture.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace sdl_window {
namespace {

using raster::kHeight;
using raster::kWidth;

// The rows are compared in bands of this many, each band's changes painted as runs of
// changed columns: a few rectangles that hold little beside the changes, where one
// rectangle around them all would hold half the picture after a scale key.
constexpr int kBandRows = 16;
// Columns are taken eight at a time, as one word of pixels; runs of changed words with at
// most this many unchanged words between them are one rectangle: a few more pixels cost
// less than another request to the display.
constexpr int kJoinWords = 2;
constexpr int kWords = kWidth / 8;
static_assert(kWidth % 8 == 0 && kHeight % kBandRows == 0);

uint64_t word_at(const uint8_t* row, int word) {
  uint64_t w;
  std::memcpy(&w, row + word * 8, 8);
  return w;
}

// Within a word where two rows differ (their exclusive or), the first and one past the
// last differing pixel, counted from the word's first.
int first_byte(uint64_t differ) {
  return (std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                     : std::countl_zero(differ)) / 8;
}
int end_byte(uint64_t differ) {
  return 8 - (std::endian::native == std::endian::little ? std::countl_zero(differ)
                                                         : std::countr_zero(differ)) / 8;
}

// The first window pixel of [0, window_len) whose picture pixel is at or past `at`, for a
// picture of `len` pixels shown across `window_len` of them.
int first_showing(int at, int len, int window_len) {
  return static_cast<int>((int64_t{at} * window_len + len - 1) / len);
}

// One picture row, each pixel `Scale` window pixels wide: a scale known to the compiler
// turns the inner loop into plain stores.
template <int Scale>
void paint_row(const uint8_t* source, int count, const uint32_t (&colors)[16], uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    const uint32_t c = colors[source[i] & raster::kColorMask];
    for (int k = 0; k < Scale; ++k) out[i * Scale + k] = c;
  }
}

}  // namespace

Area place_picture(int window_width, int window_height) {
  int width = 0, height = 0;
  const int scale = std::min(window_width / kWidth, window_height / kHeight);
  if (scale >= 1) {
    width = kWidth * scale;
    height = kHeight * scale;
    const int with_strip = (kHeight + kStripHeight) * scale;
    if (window_height >= with_strip) {
      return {(window_width - width) / 2, (window_height - with_strip) / 2, width, height};
    }
  } else if (int64_t{window_width} * kHeight <= int64_t{window_height} * kWidth) {
    width = std::max(window_width, 1);
    height = std::max(static_cast<int>(int64_t{width} * kHeight / kWidth), 1);
  } else {
    height = std::max(window_height, 1);
    width = std::max(static_cast<int>(int64_t{height} * kWidth / kHeight), 1);
  }
  return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

std::vector<Area> changed_areas(const raster::Framebuffer& before,
                                const raster::Framebuffer& after) {
  std::vector<Area> areas;
  for (int band = 0; band < kHeight; band += kBandRows) {
    // Each word of the band: the bits where any of its rows differ.
    uint64_t differ[kWords] = {};
    bool changed = false;
    for (int y = band; y < band + kBandRows; ++y) {
      const uint8_t* a = before.data() + y * kWidth;
      const uint8_t* b = after.data() + y * kWidth;
      if (std::memcmp(a, b, kWidth) == 0) continue;
      changed = true;
      for (int w = 0; w < kWords; ++w) differ[w] |= word_at(a, w) ^ word_at(b, w);
    }
    if (!changed) continue;
    for (int w = 0; w < kWords;) {
      if (differ[w] == 0) {
        ++w;
        continue;
      }
      int last = w;
      for (int v = w + 1; v < kWords && v - last <= kJoinWords + 1; ++v) {
        if (differ[v] != 0) last = v;
      }
      const int left = w * 8 + first_byte(differ[w]);
      const int right = last * 8 + end_byte(differ[last]);
      // The run's own first and last changed rows.
      const auto row_differs = [&](int y) {
        return std::memcmp(before.data() + y * kWidth + left, after.data() + y * kWidth + left,
                           static_cast<size_t>(right - left)) != 0;
      };
      int top = band, bottom = band + kBandRows - 1;
      while (top < bottom && !row_differs(top)) ++top;
      while (bottom > top && !row_differs(bottom)) --bottom;
      areas.push_back({left, top, right - left, bottom - top + 1});
      w = last + 1;
    }
  }
  return areas;
}

Area window_area(const Area& area, const Area& placement) {
  const int x0 = first_showing(area.x, kWidth, placement.w);
  const int x1 = first_showing(area.x + area.w, kWidth, placement.w);
  const int y0 = first_showing(area.y, kHeight, placement.h);
  const int y1 = first_showing(area.y + area.h, kHeight, placement.h);
  return {placement.x + x0, placement.y + y0, x1 - x0, y1 - y0};
}

void paint_area(const raster::Framebuffer& picture, const Area& area, const Area& placement,
                const uint32_t (&colors)[16], uint8_t* pixels, int pitch) {
  const Area target = window_area(area, placement);
  if (target.w <= 0 || target.h <= 0) return;
  const int scale = placement.w / kWidth;
  if (scale >= 1 && placement.w == kWidth * scale) {
    // A whole scale: each picture pixel a block, each picture row painted once and copied.
    const size_t bytes = static_cast<size_t>(target.w) * sizeof(uint32_t);
    for (int y = area.y; y < area.y + area.h; ++y) {
      const uint8_t* source = picture.data() + y * kWidth;
      auto* first = pixels + static_cast<std::ptrdiff_t>(placement.y + y * scale) * pitch;
      auto* out = reinterpret_cast<uint32_t*>(first) + target.x;
      switch (scale) {
        case 1:
          paint_row<1>(source + area.x, area.w, colors, out);
          break;
        case 2:
          paint_row<2>(source + area.x, area.w, colors, out);
          break;
        case 3:
          paint_row<3>(source + area.x, area.w, colors, out);
          break;
        default:
          for (int x = area.x; x < area.x + area.w; ++x) {
            const uint32_t c = colors[source[x] & raster::kColorMask];
            for (int k = 0; k < scale; ++k) *out++ = c;
          }
      }
      for (int k = 1; k < scale; ++k) {
        std::memcpy(first + static_cast<std::ptrdiff_t>(k) * pitch + target.x * sizeof(uint32_t),
                    first + target.x * sizeof(uint32_t), bytes);
      }
    }
    return;
  }
  // Shrunk: each window pixel shows the picture pixel it falls on.
  for (int wy = target.y; wy < target.y + target.h; ++wy) {
    const int y = static_cast<int>(int64_t{wy - placement.y} * kHeight / placement.h);
    const uint8_t* source = picture.data() + y * kWidth;
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(wy) * pitch);
    for (int wx = target.x; wx < target.x + target.w; ++wx) {
      const int x = static_cast<int>(int64_t{wx - placement.x} * kWidth / placement.w);
      out[wx] = colors[source[x] & raster::kColorMask];
    }
  }
}

}  // namespace sdl_window
