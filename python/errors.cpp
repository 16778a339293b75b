#include "python/errors.h"

#include <unistd.h>

#include <cerrno>

namespace py = pybind11;

namespace camview_python {

py::str message_text(const std::string& message) {
  // Never a message lost to its decoding, as an empty ValueError would be.
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
      message.data(), static_cast<Py_ssize_t>(message.size()), "backslashreplace"));
}

py::str file_name_text(const std::string& name) {
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
}

void raise_os_error(int errno_value, const std::string& message, const std::string& file) {
  // OSError(errno, strerror, filename) becomes the subclass the errno calls for
  // (FileNotFoundError, PermissionError); its strerror is the program's message, which names
  // the file too.
  PyObject* arguments = Py_BuildValue("(iOO)", errno_value, message_text(message).ptr(),
                                      file_name_text(file).ptr());
  PyErr_SetObject(PyExc_OSError, arguments);
  Py_XDECREF(arguments);
  throw py::error_already_set();
}

void raise_value_error(const std::string& message) {
  PyErr_SetObject(PyExc_ValueError, message_text(message).ptr());
  throw py::error_already_set();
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
