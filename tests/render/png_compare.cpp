// Compares a picture with its golden pixel by pixel (the compressed bytes may differ from
// one zlib to the next; the pixels may not) and, when they differ, writes a picture of
// the difference: the golden faded to a quarter of its brightness, every pixel that
// differs in full red.
// Usage: png_compare GOLDEN ACTUAL DIFFERENCE
// Status 0 when the pixels are the same, 1 when not (DIFFERENCE then written), 2 when a
// file cannot be read or written.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0, height = 0;
  std::vector<png_byte> rgb;
};

std::optional<Picture> read_picture(const char* file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) {
    std::fprintf(stderr, "png_compare: cannot read %s: %s\n", file, image.message);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  Picture picture{image.width, image.height, std::vector<png_byte>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_compare: cannot read %s: %s\n", file, image.message);
    return std::nullopt;
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: png_compare GOLDEN ACTUAL DIFFERENCE\n", stderr);
    return 2;
  }
  const auto golden = read_picture(argv[1]);
  const auto actual = read_picture(argv[2]);
  if (!golden || !actual) return 2;
  if (golden->width != actual->width || golden->height != actual->height) {
    std::printf("the picture is %ux%u, its golden %ux%u\n", actual->width, actual->height,
                golden->width, golden->height);
    return 1;
  }
  const png_uint_32 width = golden->width, height = golden->height;
  Picture difference{width, height, std::vector<png_byte>(golden->rgb.size())};
  long differing = 0;
  png_uint_32 left = width, right = 0, top = height, bottom = 0;
  for (png_uint_32 y = 0; y < height; ++y) {
    for (png_uint_32 x = 0; x < width; ++x) {
      const size_t at = (static_cast<size_t>(y) * width + x) * 3;
      const bool same = std::equal(&golden->rgb[at], &golden->rgb[at] + 3, &actual->rgb[at]);
      for (int c = 0; c < 3; ++c) {
        difference.rgb[at + c] =
            same ? static_cast<png_byte>(golden->rgb[at + c] / 4) : (c == 0 ? 255 : 0);
      }
      if (same) continue;
      ++differing;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (differing == 0) return 0;
  std::printf("%ld pixels differ, in x %u to %u and y %u to %u\n", differing, left, right, top,
              bottom);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[3], 0, difference.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_compare: cannot write %s: %s\n", argv[3], image.message);
    return 2;
  }
  return 1;
}
