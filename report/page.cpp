#include "report/page.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "report/figure_style.h"
#include "report/svg_texts.h"

namespace report {

// The drawing is made again onto the page rather than painted from the recording: cairo's
// SVG output misplaces an unbounded recording.
Ink ink_of(const std::function<void(cairo_t*)>& draw) {
  Surface recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
  Context cr(cairo_create(recording.get()));
  draw(cr.get());
  Ink ink;
  cairo_recording_surface_ink_extents(recording.get(), &ink.left, &ink.top, &ink.width,
                                      &ink.height);
  return ink;
}

namespace {

cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<files::ByteSink*>(closure);
  return out->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// An SVG is held whole until its texts are put in.
cairo_status_t hold(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Surface page_surface(FigureFormat format, files::ByteSink& out, std::string* svg, double width,
                     double height) {
  if (format == FigureFormat::kPdf) {
    Surface surface(cairo_pdf_surface_create_for_stream(write_to, &out, width, height));
    // cairo dates the document by the clock unless given a date: given none it is left
    // undated, so that a figure is the same bytes whenever it is made.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
    return surface;
  }
  Surface surface(cairo_svg_surface_create_for_stream(hold, svg, width, height));
  cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
  return surface;
}

bool draw_page(files::ByteSink& out, FigureFormat format, double width, double height,
               const std::function<void(cairo_t*)>& draw, std::string* error) {
  std::string svg;
  std::vector<PageText> texts;
  Surface page = page_surface(format, out, &svg, width, height);
  {
    Context cr(cairo_create(page.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    gather_texts(format == FigureFormat::kSvg ? &texts : nullptr);
    draw(cr.get());
    gather_texts(nullptr);
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      *error =
          "cannot draw the figure: " + std::string(cairo_status_to_string(cairo_status(cr.get())));
      return false;
    }
  }
  cairo_surface_finish(page.get());
  if (format == FigureFormat::kSvg) {
    const std::string whole = with_texts(svg, svg_text_elements(texts));
    out.write(whole.data(), whole.size());
  }
  if (!out.ok()) {
    *error = out.error();
    return false;
  }
  if (cairo_surface_status(page.get()) != CAIRO_STATUS_SUCCESS) {
    *error = "cannot write " + out.path() + ": " +
             cairo_status_to_string(cairo_surface_status(page.get()));
    return false;
  }
  return true;
}

// Every figure's, shared among those drawn at once.
std::shared_mutex& fonts_in_use() {
  static std::shared_mutex in_use;
  return in_use;
}

}  // namespace

FontsHeld::FontsHeld() : held_(fonts_in_use()) {}

FontsHeld::~FontsHeld() {
  held_.unlock();
  const std::unique_lock last(fonts_in_use(), std::try_to_lock);
  if (!last.owns_lock()) return;
  cairo_debug_reset_static_data();
  FcFini();
}

std::string too_tall(const std::string& figure, double tallest, double width, double least) {
  const auto mm = [](double points) {
    return std::to_string(static_cast<int>(std::ceil(points / 72 * 25.4 - 1e-9))) + " mm";
  };
  return "cannot draw " + figure + " within " + mm(tallest) + ": at " + mm(width) +
         " wide it needs " + mm(least) + " at the least (fewer panels or no title take less)";
}

double page_width(double asked) {
  return std::floor(asked / 3 + 1e-9) * 3;
}

bool write_page(files::ByteSink& out, FigureFormat format, double width, double height,
                const std::function<void(cairo_t*)>& draw, std::string* error) {
  // Whole multiples of 3 points, 4 pixels at the 96 per inch of a screen: the page then has
  // the same size in pixels however a viewer rounds it. The width is rounded down, so that
  // a page asked to fit a journal's column does.
  const auto whole = [](double points) { return std::ceil(points / 3) * 3; };
  return draw_page(out, format, page_width(width), whole(height), draw, error);
}

}  // namespace report
