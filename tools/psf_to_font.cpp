// Build-time tool: psf_to_font FONT.psf[.gz] OUTPUT.inc
// Writes the printable ASCII glyphs of an 8 x 8 PSF1 console font as initialiser rows for the
// rasteriser's font table.

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/psf_font.h"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "psf_to_font: %s\n", message.c_str());
  return 1;
}

// gzread passes files that are not compressed through unchanged.
bool read_font(const char* path, std::vector<uint8_t>& bytes) {
  gzFile file = gzopen(path, "rb");
  if (!file) return false;
  uint8_t buffer[4096];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  const bool ok = got == 0;
  return gzclose(file) == Z_OK && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: psf_to_font FONT.psf[.gz] OUTPUT.inc");
  const char* font_path = argv[1];
  const char* output_path = argv[2];

  std::vector<uint8_t> font;
  if (!read_font(font_path, font)) return fail(std::string("cannot read ") + font_path);
  std::string error;
  const auto glyphs = tools::ascii_glyphs_from_psf1(font, &error);
  if (!glyphs) return fail(std::string(font_path) + ": " + error);

  const std::string font_name = std::filesystem::path(font_path).filename().string();
  std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
  out << tools::glyph_table_source(*glyphs, font_name);
  out.close();
  if (!out) {
    std::filesystem::remove(output_path);
    return fail(std::string("cannot write ") + output_path);
  }
  return 0;
}
