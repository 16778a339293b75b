// The picture camview-render draws of one record's codes after a key script.

#include <pybind11/numpy.h>

#include <string>

#include "reading/record_picture.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "raster/framebuffer.h"
#include "state/state.h"

namespace py = pybind11;

namespace camview_python {

namespace {

py::array_t<uint8_t> picture(const py::array_t<uint16_t, py::array::c_style>& codes,
                             const std::string& keys) {
  if (codes.ndim() != 1 || codes.shape(0) != N_max) {
    raise_value_error("a picture is of one record: " + std::to_string(N_max) + " codes");
  }
  records::Record record;
  record.codes.assign(codes.data(), codes.data() + N_max);
  // As a record file of the simulated bench holds it; the picture does not show its time.
  record.info.source = RecordSource::kSimulatedBench;
  py::array_t<uint8_t> out({py::ssize_t{raster::kHeight}, py::ssize_t{raster::kWidth},
                            py::ssize_t{3}});
  uint8_t* rgb = out.mutable_data();
  std::string error;
  bool drawn;
  {
    // The drawing has a state of its own: pictures asked for on many threads are drawn at
    // once, with the GIL let go.
    const py::gil_scoped_release released;
    reading::RecordPicture drawing;
    drawn = drawing.draw(record, keys, &error);
    if (drawn) {
      const uint8_t* pixels = drawing.picture().data();
      for (int i = 0; i < raster::kWidth * raster::kHeight; ++i) {
        const raster::Rgb& colour = raster::kPalette[pixels[i] & raster::kColorMask];
        rgb[3 * i] = colour.r;
        rgb[3 * i + 1] = colour.g;
        rgb[3 * i + 2] = colour.b;
      }
    }
  }
  if (!drawn) raise_value_error(error);
  return out;
}

}  // namespace

void bind_picture(py::module_& module) {
  module.def("picture", &picture, py::arg("codes"), py::arg("keys") = "",
             "The (480, 640, 3) picture of 4096 uint16 codes; camview.picture wraps it.");
}

}  // namespace camview_python
