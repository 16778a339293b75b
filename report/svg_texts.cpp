#include "report/svg_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/markup_text.h"

namespace report {

namespace {

int channel(double value) {
  return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}  // namespace

std::string svg_text_elements(const std::vector<PageText>& texts) {
  std::string out;
  char head[400];
  for (const PageText& t : texts) {
    // The family cairo measured the text in (fontconfig's sans-serif) comes first, so that a
    // viewer sets it at the width the layout gave it.
    std::snprintf(head, sizeof head,
                  "<text x=\"%.3f\" y=\"%.3f\" font-family=\"DejaVu Sans, sans-serif\" "
                  "font-size=\"%.3f\"%s fill=\"rgb(%d,%d,%d)\"",
                  t.x, t.y, t.size, t.bold ? " font-weight=\"bold\"" : "", channel(t.colour.r),
                  channel(t.colour.g), channel(t.colour.b));
    out += head;
    if (t.anchor != Anchor::kLeft) {
      out += t.anchor == Anchor::kCentre ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    }
    if (std::fabs(t.degrees) > 1e-9) {
      std::snprintf(head, sizeof head, " transform=\"rotate(%.3f %.3f %.3f)\"", t.degrees, t.x,
                    t.y);
      out += head;
    }
    if (t.halo) {
      out += " stroke=\"white\" stroke-width=\"2.5\" stroke-linejoin=\"round\" "
             "paint-order=\"stroke\"";
    }
    out += " xml:space=\"preserve\">" + files::markup_escaped(t.text) + "</text>\n";
  }
  return out;
}

std::string with_texts(const std::string& svg, const std::string& elements) {
  // The figures' images are grids of cells: a viewer that smoothed them would blur the
  // cells' edges, where a PDF viewer keeps them sharp as cairo asks.
  std::string out;
  const std::string image = "<image ";
  for (size_t at = 0;;) {
    const size_t next = svg.find(image, at);
    out.append(svg, at, next == std::string::npos ? std::string::npos : next - at);
    if (next == std::string::npos) break;
    out += image + "style=\"image-rendering:pixelated\" image-rendering=\"optimizeSpeed\" ";
    at = next + image.size();
  }
  const size_t end = out.rfind("</svg>");
  if (end == std::string::npos || elements.empty()) return out;
  return out.substr(0, end) + elements + out.substr(end);
}

}  // namespace report
