// Makes a square icon from the program's picture: a region of the picture, centred in a
// square with transparent bands where the region is not as tall as it is wide, scaled down
// by averaging in linear light, so thin lines fade as the eye expects instead of vanishing.
// Usage: make_icon PICTURE.png X Y WIDTH HEIGHT SIZE ICON.png

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double to_linear(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int to_srgb(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// How much of [a0, a1) lies in [b0, b1).
double overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "make_icon: %s\n", what.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) fail("usage: make_icon PICTURE.png X Y WIDTH HEIGHT SIZE ICON.png");
  const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
  const int width = std::atoi(argv[4]), height = std::atoi(argv[5]);
  const int size = std::atoi(argv[6]);

  png_image picture{};
  picture.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&picture, argv[1]) == 0) fail(picture.message);
  picture.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(picture));
  if (png_image_finish_read(&picture, nullptr, rgb.data(), 0, nullptr) == 0) fail(picture.message);
  const int picture_w = static_cast<int>(picture.width),
            picture_h = static_cast<int>(picture.height);
  if (width <= 0 || height <= 0 || size <= 0 || x0 < 0 || y0 < 0 || x0 + width > picture_w ||
      y0 + height > picture_h) {
    fail("the region or the size does not fit the picture");
  }

  // The square's side in picture pixels, and where the region starts in it.
  const int side = std::max(width, height);
  const double left = (side - width) / 2.0, top = (side - height) / 2.0;
  const double step = static_cast<double>(side) / size;
  std::vector<png_byte> icon(static_cast<size_t>(size) * size * 4);
  for (int iy = 0; iy < size; ++iy) {
    for (int ix = 0; ix < size; ++ix) {
      // The icon pixel's square, in the region's coordinates.
      const double sx0 = ix * step - left, sx1 = sx0 + step;
      const double sy0 = iy * step - top, sy1 = sy0 + step;
      double sum[3] = {0, 0, 0}, covered = 0;
      for (int y = std::max(0, static_cast<int>(sy0));
           y < std::min(height, static_cast<int>(std::ceil(sy1))); ++y) {
        const double wy = overlap(sy0, sy1, y, y + 1);
        for (int x = std::max(0, static_cast<int>(sx0));
             x < std::min(width, static_cast<int>(std::ceil(sx1))); ++x) {
          const double w = wy * overlap(sx0, sx1, x, x + 1);
          const png_byte* p = &rgb[(static_cast<size_t>(y0 + y) * picture_w + x0 + x) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * to_linear(p[c]);
          covered += w;
        }
      }
      png_byte* out = &icon[(static_cast<size_t>(iy) * size + ix) * 4];
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<png_byte>(covered > 0 ? to_srgb(sum[c] / covered) : 0);
      out[3] = static_cast<png_byte>(std::lround(255 * covered / (step * step)));
    }
  }

  png_image written{};
  written.version = PNG_IMAGE_VERSION;
  written.width = written.height = static_cast<png_uint_32>(size);
  written.format = PNG_FORMAT_RGBA;
  if (png_image_write_to_file(&written, argv[7], 0, icon.data(), 0, nullptr) == 0)
    fail(written.message);
  return 0;
}
