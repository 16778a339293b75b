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
  if (strip.h <= 0) return;
  const int scale = strip.h / kStripHeight;
  const int cell = raster::kGlyphSize * scale;
  static const std::string kNoLine;
  for (int wy = 0; wy < strip.h; ++wy) {
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(strip.y + wy) * pitch) +
        strip.x;
    const int from_top = wy / scale - kMargin;
    const int line = from_top >= 0 ? from_top / kLinePitch : kStripLines;
    const int row = from_top - line * kLinePitch;
    const std::string& text =
        line < kStripLines && std::size_t(line) < lines.size() ? lines[std::size_t(line)] : kNoLine;
    for (int wx = 0; wx < strip.w; ++wx) {
      uint32_t color = paper;
      const std::size_t at = static_cast<std::size_t>(wx / cell);
      if (row >= 0 && row < raster::kGlyphSize && at < text.size()) {
        const raster::Glyph* glyph = raster::glyph(static_cast<unsigned char>(text[at]));
        const int column = wx % cell / scale;
        if (glyph != nullptr && ((*glyph)[row] >> (7 - column) & 1) != 0) color = ink;
      }
      out[wx] = color;
    }
  }
}

}  // namespace sdl_window
