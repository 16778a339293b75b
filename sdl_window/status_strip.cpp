#include "sdl_window/status_strip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "raster/font.h"
#include "raster/framebuffer.h"
#include "records/record_header.h"

namespace sdl_window {
namespace {

// The strip in picture pixels, scaled as the picture is: a gap above the text and one below,
// and a smaller one between its lines.
constexpr int kMargin = 4;
constexpr int kLinePitch = raster::kGlyphSize + 2;
static_assert(kStripHeight ==
              kMargin + (kStripLines - 1) * kLinePitch + raster::kGlyphSize + kMargin);

// A quantity to four figures with the SI prefix that puts it in [1, 1000).
std::string with_unit(double value, const char* unit) {
  static constexpr struct {
    double factor;
    const char* prefix;
  } kPrefixes[] = {{1e3, "k"}, {1, ""}, {1e-3, "m"}, {1e-6, "u"}, {1e-9, "n"}, {1e-12, "p"}};
  char text[48];
  for (const auto& p : kPrefixes) {
    if (std::abs(value) >= p.factor && std::abs(value) < 1000 * p.factor) {
      std::snprintf(text, sizeof text, "%.4g %s%s", value / p.factor, p.prefix, unit);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "%.3e %s", value, unit);
  return text;
}

// The cells [first, end) of a line of the strip.
struct CellRange {
  int first, end;
};

// The cells across the strip, the last perhaps cut at its right end.
int cells_across(const Area& strip) {
  const int cell = raster::kGlyphSize * (strip.h / kStripHeight);
  return (strip.w + cell - 1) / cell;
}

uint32_t* row_pixels(const Area& strip, int wy, uint8_t* pixels, int pitch) {
  return reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(strip.y + wy) * pitch) +
         strip.x;
}

// Paints the glyph rows of `cells` of line `line`, `text`'s characters in them (paper past
// its end); the rows between lines are left as they are.
void paint_cells(const std::string& text, int line, CellRange cells, const Area& strip,
                 uint32_t ink, uint32_t paper, uint8_t* pixels, int pitch) {
  const int scale = strip.h / kStripHeight;
  const int cell = raster::kGlyphSize * scale;
  const int x_end = std::min(cells.end * cell, strip.w);
  for (int row = 0; row < raster::kGlyphSize; ++row) {
    const int first_wy = (kMargin + line * kLinePitch + row) * scale;
    uint32_t* out = row_pixels(strip, first_wy, pixels, pitch);
    int wx = cells.first * cell;
    for (int at = cells.first; at < cells.end; ++at) {
      const raster::Glyph* glyph = std::size_t(at) < text.size()
                                       ? raster::glyph(static_cast<unsigned char>(text[at]))
                                       : nullptr;
      const uint8_t bits = glyph != nullptr ? (*glyph)[row] : 0;
      for (int column = 0; column < raster::kGlyphSize; ++column) {
        const uint32_t color = (bits >> (7 - column) & 1) != 0 ? ink : paper;
        for (int k = 0; k < scale && wx < x_end; ++k) out[wx++] = color;
      }
    }
    // The glyph row's other window rows are copies of its first.
    const int from = cells.first * cell;
    for (int k = 1; k < scale; ++k) {
      std::copy(out + from, out + x_end, row_pixels(strip, first_wy + k, pixels, pitch) + from);
    }
  }
}

}  // namespace

std::string status_text(const RecordInfo& info, float bar_scale) {
  // Appended piece by piece: GCC 12 warns wrongly about the temporaries of a + b + c.
  std::string text =
      info.source == RecordSource::kNone ? "no record" : records::source_name(info.source);
  if (records::has_codes(info.source)) text.append(" ").append(records::iso_time(info.read_at));
  // A bar's height in pixels is its amplitude in volts times the scale, over
  // kAmplitudePerHeight.
  text.append("   bars ")
      .append(with_unit(kAmplitudePerHeight / bar_scale, "V"))
      .append("/pixel");
  if (info.sample_interval_s > 0) {
    text.append("   ").append(with_unit(info.sample_interval_s, "s")).append("/sample");
  }
  return text;
}

std::vector<std::string> strip_wrapped(const std::string& text, std::size_t lines) {
  std::vector<std::string> out(lines);
  std::size_t at = 0;
  for (std::string& line : out) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = std::min(text.size(), at + kStripColumns);
    // A break at the last space that leaves the line full enough; the last line takes
    // what fits.
    if (end < text.size() && &line != &out.back()) {
      const std::size_t space = text.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    line = text.substr(at, end - at);
    at = end;
  }
  return out;
}

Area place_strip(int window_width, int window_height, const Area& picture) {
  const int scale = picture.w / raster::kWidth;
  const Area none{picture.x, picture.y + picture.h, picture.w, 0};
  if (scale < 1 || picture.w != scale * raster::kWidth || picture.x + picture.w > window_width) {
    return none;
  }
  const int height = kStripHeight * scale;
  if (window_height - (picture.y + picture.h) < height) return none;
  return {picture.x, picture.y + picture.h, picture.w, height};
}

void paint_strip(const std::vector<std::string>& lines, const Area& strip, uint32_t ink,
                 uint32_t paper, uint8_t* pixels, int pitch) {
  if (strip.h < kStripHeight) return;
  for (int wy = 0; wy < strip.h; ++wy) {
    auto* out = row_pixels(strip, wy, pixels, pitch);
    std::fill(out, out + strip.w, paper);
  }
  for (std::size_t line = 0; line < lines.size() && line < std::size_t(kStripLines); ++line) {
    paint_cells(lines[line], static_cast<int>(line), {0, cells_across(strip)}, strip, ink, paper,
                pixels, pitch);
  }
}

std::vector<Area> paint_strip_changes(const std::vector<std::string>& before,
                                      const std::vector<std::string>& lines, const Area& strip,
                                      uint32_t ink, uint32_t paper, uint8_t* pixels, int pitch) {
  std::vector<Area> painted;
  if (strip.h < kStripHeight) return painted;
  const int scale = strip.h / kStripHeight;
  const int cell = raster::kGlyphSize * scale;
  static const std::string kNoLine;
  const auto line_of = [](const std::vector<std::string>& of, int line) -> const std::string& {
    return std::size_t(line) < of.size() ? of[std::size_t(line)] : kNoLine;
  };
  for (int line = 0; line < kStripLines; ++line) {
    const std::string& was = line_of(before, line);
    const std::string& text = line_of(lines, line);
    // From the first character that differs to the last, a character past a line's end
    // differing from any.
    std::size_t first = 0, end = std::max(was.size(), text.size());
    while (first < end && first < std::min(was.size(), text.size()) && was[first] == text[first]) {
      ++first;
    }
    if (first == end) continue;
    if (was.size() == text.size()) {
      while (was[end - 1] == text[end - 1]) --end;
    }
    const CellRange cells{static_cast<int>(std::min<std::size_t>(first, cells_across(strip))),
                          static_cast<int>(std::min<std::size_t>(end, cells_across(strip)))};
    if (cells.first == cells.end) continue;
    paint_cells(text, line, cells, strip, ink, paper, pixels, pitch);
    const int x = cells.first * cell;
    painted.push_back({strip.x + x, strip.y + (kMargin + line * kLinePitch) * scale,
                       std::min(cells.end * cell, strip.w) - x, cell});
  }
  return painted;
}

}  // namespace sdl_window
