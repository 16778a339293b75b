#include "raster/svg_writer.h"

#include <cstdint>
#include <cstdio>

#include "files/markup_text.h"
#include "files/output_file.h"
#include "raster/framebuffer.h"

namespace raster {
namespace {

constexpr int kCell = 8;
constexpr int kBaseline = 7;  // the bitmap font's capitals fill rows 0 to 6 of a cell
// A common monospace font at this size is about as tall as the bitmap font's capitals.
constexpr int kFontSize = 10;

std::string colour(uint8_t index) {
  const raster::Rgb rgb = raster::kPalette[index & raster::kColorMask];
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.r, rgb.g, rgb.b);
  return text;
}

// A pixel's centre.
std::string centre(int v) {
  return std::to_string(v) + ".5";
}

// The bitmap font draws printable ASCII alone: any other byte is a blank cell, as here.
std::string escaped_text(const std::string& text) {
  std::string printable = text;
  for (char& c : printable) {
    if (c < ' ' || c > '~') c = ' ';
  }
  return files::markup_escaped(printable);
}

void append_line(std::string& out, const DrawnItem& item) {
  out += "<line x1=\"" + centre(item.x1) + "\" y1=\"" + centre(item.y1) + "\" x2=\"" +
         centre(item.x2) + "\" y2=\"" + centre(item.y2) + "\" stroke=\"" + colour(item.color) +
         "\"/>\n";
}

// Every character gets its own 8-pixel cell, whatever the advance of the viewer's monospace font.
void append_text(std::string& out, const DrawnItem& item) {
  if (item.text.empty()) return;
  out += "<text x=\"";
  for (size_t i = 0; i < item.text.size(); ++i) {
    if (i) out += ' ';
    out += std::to_string(item.x1 + static_cast<int64_t>(i) * kCell);
  }
  out += "\" y=\"" + std::to_string(item.y1 + kBaseline) + "\" fill=\"" + colour(item.color) +
         "\">" + escaped_text(item.text) + "</text>\n";
}

}  // namespace

std::string svg_document(const DisplayList& items) {
  const std::string width = std::to_string(raster::kWidth);
  const std::string height = std::to_string(raster::kHeight);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#000000\"/>\n";
  // Square caps carry a stroke out to cover its end pixels, and make a one-point line a pixel.
  out +=
      "<g shape-rendering=\"crispEdges\" stroke-width=\"1\" stroke-linecap=\"square\" "
      "font-family=\"monospace\" font-size=\"" +
      std::to_string(kFontSize) + "\" xml:space=\"preserve\">\n";
  for (const DrawnItem& item : items) {
    if (item.kind == DrawnItem::Kind::kLine) {
      append_line(out, item);
    } else {
      append_text(out, item);
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

std::string write_svg(files::ByteSink& out, const DisplayList& items) {
  if (out.write(svg_document(items))) return {};
  return out.ok() ? "cannot write " + out.path() + ": the file is not open" : out.error();
}

}  // namespace raster
