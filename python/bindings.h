#pragma once
// The parts of the module camview._camview, each bound in a file of its own.

#include <pybind11/pybind11.h>

namespace camview_python {

void bind_run(pybind11::module_& module);
void bind_bars(pybind11::module_& module);
void bind_picture(pybind11::module_& module);

}  // namespace camview_python
