/*
 * Encodes the framebuffer's palette indices as a PNG and streams it through libpng callbacks into
 * a byte sink. save_png opens the output file, hands it to write_png and commits only when that
 * returns no error. One Sink on write_png's stack serves libpng as both error pointer and I/O
 * pointer, so the callbacks can reach the output and leave the failure text for write_png to
 * report once encode returns false.
 */
#include "raster/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/output_file.h"

namespace raster {
namespace {

// libpng reports failures by longjmp; everything that runs between the setjmp and a failure
// holds only trivially destructible locals, so jumping out of it is safe.
struct Sink {
  files::ByteSink* out;
  char message[256];
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep bytes, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  // The file's own error says why; libpng only needs to stop.
  if (!sink->out->write(bytes, size)) png_error(png, "write failed");
}

// Given a null flush, libpng would install its default one, which treats the I/O pointer as a
// FILE*.
void on_png_flush(png_structp) {}

std::string scale_problem(int scale) {
  if (scale >= kMinPngScale && scale <= kMaxPngScale) return {};
  return "PNG scale " + std::to_string(scale) + " is outside 1 to 16";
}

// The row buffer, kWidth * scale bytes, belongs to the caller: a vector made in here would be
// jumped over by longjmp without its destructor.
bool encode(Sink* sink, const Framebuffer& fb, int scale, png_bytep row) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(sink->message, sizeof sink->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(sink->message, sizeof sink->message, "out of memory");
    return false;
  }
  // Nonzero when on_png_error has jumped back here, the message already in the sink; this must
  // come before the calls below, which can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }

  png_set_write_fn(png, sink, on_png_write, on_png_flush);
  const auto width = static_cast<png_uint_32>(kWidth * scale);
  const auto height = static_cast<png_uint_32>(kHeight * scale);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[kPalette.size()];
  for (size_t i = 0; i < kPalette.size(); ++i) {
    palette[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
  }
  png_set_PLTE(png, info, palette, static_cast<int>(kPalette.size()));
  png_write_info(png, info);

  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* source = fb.data() + y * kWidth;
    // One byte holds one palette index: at scale 3 the pixel at x = 2 fills row bytes 6 to 8, and
    // the row goes out three times.
    for (int x = 0; x < kWidth; ++x) std::memset(row + x * scale, source[x], scale);
    for (int repeat = 0; repeat < scale; ++repeat) png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string write_png(files::ByteSink& out, const Framebuffer& fb, int scale) {
  if (std::string problem = scale_problem(scale); !problem.empty()) return problem;
  std::vector<png_byte> row(static_cast<size_t>(kWidth) * scale);
  Sink sink{&out, {}};
  if (encode(&sink, fb, scale, row.data())) return {};
  if (!out.ok()) return out.error();
  // The output is still ok here, so the failure was libpng's own.
  return "cannot write " + out.path() + ": " + sink.message;
}

std::string save_png(const std::string& path, const Framebuffer& fb, int scale,
                     files::Replace replace, bool* in_place) {
  // A scale that cannot be written leaves not even a temporary file.
  if (std::string problem = scale_problem(scale); !problem.empty()) return problem;
  files::OutputFile out;
  if (!out.open(path, replace)) return out.error();
  std::string error = write_png(out, fb, scale);
  if (error.empty() && !out.commit()) error = out.error();
  if (in_place != nullptr) *in_place = out.in_place();
  return error;
}

}  // namespace raster
