// camview._camview: the program's own libraries for Python; the package camview (beside it)
// gives them their Python shape and their documentation.

#include <pybind11/pybind11.h>

#include "python/bindings.h"
#include "state/state.h"

PYBIND11_MODULE(_camview, module) {
  module.doc() = "The run files, bars and pictures of camview; see the package camview.";
  module.attr("N_MAX") = N_max;
  module.attr("__version__") = CAMVIEW_VERSION;
  camview_python::bind_run(module);
  camview_python::bind_bars(module);
  camview_python::bind_picture(module);
}
