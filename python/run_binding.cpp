// A run file opened to read, through the run file's own reader: its records' codes and
// times, read only as asked, and its attributes.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "python/bindings.h"
#include "python/errors.h"
#include "runs/run_attribute_list.h"
#include "runs/run_file.h"
#include "state/state.h"

namespace py = pybind11;

namespace camview_python {

namespace {

// One attribute's value for Python (see Run::attrs).
py::object attribute_value(const py::module_& numpy, const runs::StoredAttribute& attribute) {
  using Kind = runs::StoredAttribute::Kind;
  py::list values;
  std::string dtype;
  const std::string bytes = std::to_string(attribute.bytes);
  switch (attribute.kind) {
    case Kind::kText:
      // Another program's text may not be UTF-8: its stray bytes as U+FFFD, as h5py's
      // asstr(errors="replace") shows them.
      for (const std::string& text : attribute.texts) {
        values.append(py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
            text.data(), static_cast<py::ssize_t>(text.size()), "replace")));
      }
      dtype = "O";
      break;
    case Kind::kSigned:
      for (const int64_t value : attribute.signed_values) values.append(value);
      dtype = "<i" + bytes;
      break;
    case Kind::kUnsigned:
      for (const uint64_t value : attribute.unsigned_values) values.append(value);
      dtype = "<u" + bytes;
      break;
    case Kind::kFloat:
      for (const double value : attribute.floats) values.append(value);
      dtype = "<f" + bytes;
      break;
    case Kind::kOther:
      return py::none();
  }
  if (values.empty()) return py::none();
  if (!attribute.scalar) {
    return numpy.attr("array")(values, dtype).attr("reshape")(py::cast(attribute.shape));
  }
  // One value: a text or a whole number as Python's own; a float of its width.
  if (attribute.kind == Kind::kFloat && attribute.bytes != 8) {
    return numpy.attr("dtype")(dtype).attr("type")(values[0]);
  }
  return values[0];
}

class Run {
 public:
  explicit Run(const std::string& path) : path_(path) {
    std::string error;
    bool opened;
    {
      const py::gil_scoped_release released;
      opened = file_.open(path, &error);
      if (opened) count_ = file_.count();
    }
    if (!opened) raise_failure(error, file_.open_errno(), path);
  }

  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  // Python deletes it holding the GIL; closing calls the library, whose lock another thread
  // may hold while it waits for the GIL (h5py does).
  ~Run() {
    const py::gil_scoped_release released;
    close_now();
  }

  const std::string& path() const { return path_; }
  bool closed() const { return !file_.is_open(); }
  void close() {
    const py::gil_scoped_release released;
    close_now();
  }
  int64_t length() {
    open_or_raise();
    return count_;
  }
  // The records another program has added since, for a run being written.
  int64_t refresh() {
    open_or_raise();
    const py::gil_scoped_release released;
    const std::lock_guard held(lock_);
    count_ = file_.count();
    return count_;
  }

  // The records at these places (from 0, each below len), as rows of codes.
  py::array_t<uint16_t> read_codes(
      const py::array_t<int64_t, py::array::c_style | py::array::forcecast>& wanted) {
    open_or_raise();
    const std::vector<int64_t> places(wanted.data(), wanted.data() + wanted.size());
    py::array_t<uint16_t> out({static_cast<py::ssize_t>(places.size()), py::ssize_t{N_max}});
    uint16_t* rows = out.mutable_data();
    for (const int64_t k : places) {
      if (k < 0 || k >= count_) {
        throw py::index_error("record index " + std::to_string(k) + " is outside a run of " +
                              std::to_string(count_) + " records");
      }
    }
    std::string error;
    {
      const py::gil_scoped_release released;
      const std::lock_guard held(lock_);
      records::Record record;
      for (size_t i = 0; i < places.size() && error.empty(); ++i) {
        if (file_.read(places[i], &record, &error)) {
          std::memcpy(rows + i * N_max, record.codes.data(), sizeof(uint16_t) * N_max);
        }
      }
    }
    if (!error.empty()) raise_value_error(error);
    return out;
  }

  // Every record's time, in ns since the epoch.
  py::array_t<int64_t> read_at() {
    open_or_raise();
    std::vector<int64_t> times;
    std::string error;
    bool read;
    {
      const py::gil_scoped_release released;
      const std::lock_guard held(lock_);
      read = file_.read_times(0, count_, &times, &error);
    }
    if (!read) raise_value_error(error);
    if (static_cast<int64_t>(times.size()) != count_) {
      raise_value_error(file_.path() + " has fewer times than its " + std::to_string(count_) +
                        " records");
    }
    py::array_t<int64_t> out(static_cast<py::ssize_t>(times.size()));
    std::copy(times.begin(), times.end(), out.mutable_data());
    return out;
  }

  // Every attribute, typed as h5py types it: a text as str, a whole number as int and a
  // float of 32 bits as numpy's float32, one of 64 as float; an array as a numpy array of
  // the stored type; None for an empty one or a kind no reader here takes.
  py::dict attrs() {
    open_or_raise();
    std::vector<runs::StoredAttribute> stored;
    std::string error;
    bool read;
    {
      const py::gil_scoped_release released;
      const std::lock_guard held(lock_);
      read = file_.attributes(&stored, &error);
    }
    if (!read) raise_value_error(error);
    const py::module_ numpy = py::module_::import("numpy");
    py::dict out;
    for (const runs::StoredAttribute& attribute : stored) {
      out[message_text(attribute.name)] = attribute_value(numpy, attribute);
    }
    return out;
  }

 private:
  void close_now() {
    const std::lock_guard held(lock_);
    std::string ignored;
    file_.close(&ignored);
  }
  void open_or_raise() const {
    if (!file_.is_open()) raise_value_error("the run " + path_ + " is closed");
  }

  std::string path_;
  std::mutex lock_;
  runs::RunFile file_;
  int64_t count_ = 0;
};

}  // namespace

void bind_run(py::module_& module) {
  py::class_<Run>(module, "_Run", "A run file opened to read; camview.Run wraps it.")
      .def(py::init<const std::string&>(), py::arg("path"))
      .def_property_readonly("path", &Run::path)
      .def_property_readonly("closed", &Run::closed)
      .def("close", &Run::close)
      .def("__len__", &Run::length)
      .def("refresh", &Run::refresh)
      .def("read_codes", &Run::read_codes, py::arg("places"))
      .def("read_at", &Run::read_at)
      .def("attrs", &Run::attrs);
}

}  // namespace camview_python
