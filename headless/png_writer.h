#pragma once
// The picture as a PNG file.

#include <string>

#include "raster/framebuffer.h"

namespace headless {

inline constexpr int kMinPngScale = 1;
inline constexpr int kMaxPngScale = 16;

// Writes the picture as an 8-bit palette PNG, every pixel enlarged to a scale x scale block
// (scale 1 to 16). On failure returns false, puts the reason in *error when error is given,
// and leaves no partial file behind.
bool write_png(const std::string& path, const raster::Framebuffer& fb, int scale,
               std::string* error);

}  // namespace headless
