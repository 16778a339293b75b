#pragma once
// The picture as a PNG file.

#include <string>

#include "files/output_file.h"
#include "raster/framebuffer.h"

namespace raster {

inline constexpr int kMinPngScale = 1;
inline constexpr int kMaxPngScale = 16;

// Writes the picture to `out` as an 8-bit palette PNG, every pixel enlarged to a
// scale x scale block (scale 1 to 16); the caller commits `out`. Empty on success, else
// the reason.
std::string write_png(files::ByteSink& out, const Framebuffer& fb, int scale);

// The whole file: written to a temporary file beside `path` that takes its name only when
// complete, so a failure leaves the file that was there as it was. Empty on success, else
// the reason. With Replace::kNever a file already at `path` is kept and the save fails.
// *in_place, when asked for, says whether the file took its name (also when only the
// folder's sync after that failed).
std::string save_png(const std::string& path, const Framebuffer& fb, int scale,
                     files::Replace replace = files::Replace::kAllowed, bool* in_place = nullptr);

}  // namespace raster
