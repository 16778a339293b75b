#include "python/errors.h"

#include <unistd.h>

#include <cerrno>

namespace py = pybind11;

namespace camview_python {

void raise_os_error(int errno_value, const std::string& message, const std::string& file) {
  // OSError(errno, strerror, filename) becomes the subclass the errno calls for
  // (FileNotFoundError, PermissionError); its strerror is the program's message, which names
  // the file too.
  PyObject* arguments = Py_BuildValue("(iss)", errno_value, message.c_str(), file.c_str());
  PyErr_SetObject(PyExc_OSError, arguments);
  Py_XDECREF(arguments);
  throw py::error_already_set();
}

void raise_value_error(const std::string& message) {
  throw py::value_error(message);
}

void raise_failure(const std::string& message, int system_error, const std::string& file) {
  if (system_error != 0) raise_os_error(system_error, message, file);
  raise_value_error(message);
}

void raise_refused(const std::string& message, const std::string& path) {
  if (!path.empty() && ::access(path.c_str(), R_OK) != 0) raise_os_error(errno, message, path);
  raise_value_error(message);
}

}  // namespace camview_python
