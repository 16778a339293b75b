#include "sdl_window/window_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace sdl_window {
namespace {

using raster::kHeight;
using raster::kWidth;

// Runs of changed rows at most this far apart are painted as one: a few more pixels cost
// less than another request to the display.
constexpr int kJoinGap = 16;

// The first window pixel of [0, window_len) whose picture pixel is at or past `at`, for a
// picture of `len` pixels shown across `window_len` of them.
int first_showing(int at, int len, int window_len) {
  return static_cast<int>((int64_t{at} * window_len + len - 1) / len);
}

// The first and one past the last column where two rows differ; first == last when none.
// Eight columns at a time, then one by one within the eight that differ.
std::pair<int, int> differing_columns(const uint8_t* a, const uint8_t* b) {
  static_assert(kWidth % 8 == 0);
  const auto differ = [&](int at) { return std::memcmp(a + at, b + at, 8) != 0; };
  int first = 0;
  while (first < kWidth && !differ(first)) first += 8;
  if (first == kWidth) return {kWidth, kWidth};
  while (a[first] == b[first]) ++first;
  int last = kWidth;
  while (!differ(last - 8)) last -= 8;
  while (a[last - 1] == b[last - 1]) --last;
  return {first, last};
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
  int run_first = -1, run_last = -1, left = kWidth, right = 0;
  auto end_run = [&] {
    if (run_first >= 0) areas.push_back({left, run_first, right - left, run_last - run_first + 1});
  };
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* a = before.data() + y * kWidth;
    const uint8_t* b = after.data() + y * kWidth;
    if (std::memcmp(a, b, kWidth) == 0) continue;
    const auto [first, last] = differing_columns(a, b);
    if (run_first >= 0 && y - run_last > kJoinGap) {
      end_run();
      run_first = -1;
    }
    if (run_first < 0) {
      run_first = y;
      left = kWidth;
      right = 0;
    }
    run_last = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  end_run();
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
