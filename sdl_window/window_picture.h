#pragma once
// The 640 x 480 picture in a window of any size: enlarged by the largest whole scale that
// fits (in a window smaller than the picture, shrunk to fit), its shape kept, centred on
// black. Only what changed is painted again.

#include <cstdint>
#include <vector>

#include "raster/framebuffer.h"

namespace sdl_window {

// A rectangle, in pixels of the picture or of the window.
struct Area {
  int x, y, w, h;
  bool operator==(const Area&) const = default;
};

// The height of the status strip under the picture (sdl_window/status_strip.h), in the
// picture's pixels: a window this much taller than the picture shows it.
inline constexpr int kStripHeight = 56;

// Where the picture lies in a window of this size: centred, or where the window has room
// for the status strip under it too, the two centred together.
Area place_picture(int window_width, int window_height);

// The parts of the picture where `after` differs from `before`, as a few rectangles that do
// not overlap, in top to bottom order: in each band of 16 rows, the runs of changed columns,
// each from its first to its last changed row. The columns are counted in words of 8, and
// changed words with at most two unchanged ones between them are one run. Empty when the
// two are the same.
std::vector<Area> changed_areas(const raster::Framebuffer& before,
                                const raster::Framebuffer& after);

// The window pixels that show `area` of the picture.
Area window_area(const Area& area, const Area& placement);

// Paints `area` of the picture into 32-bit window pixels (`pitch` bytes a row), each pixel
// as `colors` gives its palette index.
void paint_area(const raster::Framebuffer& picture, const Area& area, const Area& placement,
                const uint32_t (&colors)[16], uint8_t* pixels, int pitch);

}  // namespace sdl_window
