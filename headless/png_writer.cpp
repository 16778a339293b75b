/*
 * Encodes a framebuffer as an 8-bit palette PNG, enlarged by a whole-number scale. Both forms of
 * write_png() check the scale, allocate one row and call encode(), which writes to a C stream or
 * to an output file. A libpng failure leaves its message in a Failure and jumps back into
 * encode(), which frees the structs and returns false.
 */
#include "headless/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace headless {
namespace {

// libpng reports failures by longjmp; everything that runs between the setjmp and a failure
// holds only trivially destructible locals, so jumping out of it is safe.
struct Failure {
  char message[256];
};

// libpng requires that an error handler not return. The message is copied, cut to fit, before the
// jump to the setjmp in encode().
[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

// Given so that libpng does not fall back to printing warnings on stderr.
void on_png_warning(png_structp, png_const_charp) {}

void write_to_output(png_structp png, png_bytep bytes, png_size_t size) {
  // png_error() does not return, so a refused write ends the encoding at once; the system's reason
  // stays in the output file's error().
  if (!static_cast<files::OutputFile*>(png_get_io_ptr(png))->write(bytes, size))
    png_error(png, "write failed");
}

// With a null flush function libpng would call fflush() on the io pointer, which here is not a
// FILE.
void flush_nothing(png_structp) {}

// Into `file`, or into `out` when that is given.
bool encode(FILE* file, files::OutputFile* out, const raster::Framebuffer& fb, int scale,
            png_bytep row, Failure* failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(failure->message, sizeof failure->message, "out of memory");
    return false;
  }
  // Set once both structs exist and before the calls that write, so one cleanup serves every later
  // failure. Neither pointer changes between here and the final destroy, so both still hold after
  // a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }

  if (out != nullptr) {
    png_set_write_fn(png, out, write_to_output, flush_nothing);
  } else {
    png_init_io(png, file);
  }
  const auto width = static_cast<png_uint_32>(raster::kWidth * scale);
  const auto height = static_cast<png_uint_32>(raster::kHeight * scale);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[raster::kPalette.size()];
  for (size_t i = 0; i < raster::kPalette.size(); ++i) {
    palette[i] = {raster::kPalette[i].r, raster::kPalette[i].g, raster::kPalette[i].b};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(raster::kPalette.size()));
  png_write_info(png, info);

  for (int y = 0; y < raster::kHeight; ++y) {
    const uint8_t* source = fb.data() + y * raster::kWidth;
    // At scale 3, pixel x fills bytes 3x to 3x+2 of the row, and the finished row is written three
    // times.
    for (int x = 0; x < raster::kWidth; ++x) std::memset(row + x * scale, source[x], scale);
    for (int repeat = 0; repeat < scale; ++repeat) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Only a regular file is removed: a device or pipe named as the output stays.
void remove_partial(const std::string& path) {
  std::error_code ignored;
  if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
}

}  // namespace

bool write_png(const std::string& path, const raster::Framebuffer& fb, int scale,
               std::string* error) {
  // Checked before fopen(), which would empty an existing file.
  if (scale < kMinPngScale || scale > kMaxPngScale) {
    return fail(error, "PNG scale " + std::to_string(scale) + " is outside 1 to 16");
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return fail(error, "cannot open " + path + ": " + std::strerror(errno));

  // Owned here and not in encode(), where a longjmp would skip the vector's destructor.
  std::vector<png_byte> row(static_cast<size_t>(raster::kWidth) * scale);
  Failure failure{};
  const bool encoded = encode(file, nullptr, fb, scale, row.data(), &failure);
  // Closed even after a failed encoding; the result counts because buffered bytes may reach the
  // disk only now.
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed) {
    // If the encoding succeeded, it was fclose() that failed, and errno holds its reason.
    const std::string reason = encoded ? std::strerror(errno) : failure.message;
    remove_partial(path);
    return fail(error, "cannot write " + path + ": " + reason);
  }
  return true;
}

// Leaves the commit to the caller: until then the picture is only written to `out`, not finished
// or renamed.
bool write_png(files::OutputFile& out, const raster::Framebuffer& fb, int scale) {
  if (scale < kMinPngScale || scale > kMaxPngScale) return false;
  std::vector<png_byte> row(static_cast<size_t>(raster::kWidth) * scale);
  Failure failure{};
  return encode(nullptr, &out, fb, scale, row.data(), &failure) && out.ok();
}

}  // namespace headless
