// The status strip the window paints under a 640 x 480 picture, for the lines given, as a
// PPM picture: what the end-to-end test expects the window to show of a run. A fourth line
// is how the last command ended, on the strip's last two lines as the window breaks it.
// Usage: strip_picture OUT.ppm [LINE [LINE [LINE [OUTCOME]]]]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "raster/framebuffer.h"
#include "sdl_window/status_strip.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.ppm LINE...\n", argv[0]);
    return 2;
  }
  std::vector<std::string> lines(argv + 2, argv + std::min(argc, 5));
  if (argc > 5) {
    for (std::string& line : sdl_window::strip_wrapped(argv[5], 2)) lines.push_back(line);
  }
  const sdl_window::Area strip{0, 0, raster::kWidth, sdl_window::kStripHeight};
  std::vector<uint32_t> pixels(std::size_t(strip.w) * strip.h);
  // Light grey on black, as the window paints it; 0xRRGGBB.
  const raster::Rgb ink = raster::kPalette[7], paper = raster::kPalette[0];
  const auto packed = [](raster::Rgb c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; };
  sdl_window::paint_strip(lines, strip, packed(ink), packed(paper),
                          reinterpret_cast<uint8_t*>(pixels.data()), strip.w * 4);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", strip.w, strip.h);
  for (const uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                  static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
