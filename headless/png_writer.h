#pragma once
// The picture as a PNG file.

#include <string>

#include "files/output_file.h"
#include "raster/framebuffer.h"

namespace headless {

inline constexpr int kMinPngScale = 1;
inline constexpr int kMaxPngScale = 16;

// Writes the picture as an 8-bit palette PNG, every pixel enlarged to a scale x scale block
// (scale 1 to 16). On failure returns false, puts the reason in *error when error is given,
// and leaves no partial file behind.
bool write_png(const std::string& path, const raster::Framebuffer& fb, int scale,
               std::string* error);

// The same PNG into an output file the caller commits; false when the scale is outside 1 to
// 16 or a write failed (out.error() says why).
bool write_png(files::OutputFile& out, const raster::Framebuffer& fb, int scale);

}  // namespace headless
