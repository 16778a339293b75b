// The bars of records as the chart computes them, and the bars table of a run, of record
// files or of folders of them, with the rows of the command's --bars-csv as numbers.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/options.h"
#include "state/crate_modules.h"
#include "reading/table_records.h"
#include "python/bindings.h"
#include "python/errors.h"
#include "run_table/bar_rows.h"
#include "run_table/record_sequence.h"
#include "run_table/run_table.h"
#include "run_table/table_text.h"
#include "state/state.h"

namespace py = pybind11;

namespace camview_python {

namespace {

constexpr size_t kBars = run_table::kBarsPerRecord;

// The options as the render tool's command line takes them ("--record=A:B", "--jobs=N"), so
// that a value is read, and refused, in the command's own words. They are only read: the
// table named beside them, which the command needs to take them, is never written.
cli::Options command_options(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"camview-render"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  for (const char* table : {"--bars-h5=unwritten.h5", "--", "records"}) argv.push_back(table);
  std::string error;
  std::optional<cli::Options> options =
      cli::parse_command_line(cli::kRender, static_cast<int>(argv.size()), argv.data(), &error);
  if (!options) raise_value_error(error);
  return *options;
}

int jobs_or_every_cpu(std::optional<int> jobs) {
  if (!jobs) return reading::default_jobs();
  return command_options({"--jobs=" + std::to_string(*jobs)}).jobs.value_or(1);
}

// A vector handed to numpy without a copy: the array owns it from then on.
template <typename T>
py::array_t<T> as_array(std::vector<T>&& values) {
  auto* owned = new std::vector<T>(std::move(values));
  const py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(static_cast<py::ssize_t>(owned->size()), owned->data(), owner);
}

py::array_t<double> bars(const py::array_t<uint16_t, py::array::c_style>& codes,
                         std::optional<int> jobs) {
  if (codes.ndim() != 2 || codes.shape(1) != N_max) {
    raise_value_error("codes are records of " + std::to_string(N_max) + " codes each");
  }
  const size_t records = static_cast<size_t>(codes.shape(0));
  const int threads = static_cast<int>(
      std::min<size_t>(static_cast<size_t>(jobs_or_every_cpu(jobs)), std::max<size_t>(records, 1)));
  py::array_t<double> out({static_cast<py::ssize_t>(records), static_cast<py::ssize_t>(kBars)});
  const uint16_t* in = codes.data();
  double* amplitudes = out.mutable_data();
  {
    const py::gil_scoped_release released;
    const auto share = [&](size_t from, size_t to) {
      for (size_t r = from; r < to; ++r)
        run_table::record_amplitudes(in + r * N_max, amplitudes + r * kBars);
    };
    if (threads <= 1) {
      share(0, records);
    } else {
      std::vector<std::thread> workers;
      const size_t each = (records + threads - 1) / threads;
      for (int t = 0; t < threads; ++t) {
        const size_t from = std::min(records, t * each), to = std::min(records, from + each);
        workers.emplace_back(share, from, to);
      }
      for (std::thread& worker : workers) worker.join();
    }
  }
  return out;
}

// The bars table's columns, as pandas reads the CSV: integers as int64, read_at as int64 ns
// (NaT's value where "none"), the seconds and hertz as float64, NaN where empty.
struct Columns {
  std::vector<int64_t> record, read_at, row, harmonic, first_sample, last_sample;
  std::vector<double> amplitude, time_s, frequency_hz;
  std::vector<std::string> file;  // for record files, each row's file name

  void reserve(size_t rows) {
    for (auto* column : {&record, &read_at, &row, &harmonic, &first_sample, &last_sample})
      column->reserve(rows);
    for (auto* column : {&amplitude, &time_s, &frequency_hz}) column->reserve(rows);
  }
  void take(const run_table::BarRow* rows, bool with_seconds, const std::string& name) {
    if (!name.empty()) file.insert(file.end(), kBars, name);
    constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();
    for (size_t j = 0; j < kBars; ++j) {
      const run_table::BarRow& bar = rows[j];
      record.push_back(bar.record);
      read_at.push_back(bar.read_at_ns.value_or(std::numeric_limits<int64_t>::min()));
      row.push_back(bar.row);
      harmonic.push_back(bar.harmonic);
      first_sample.push_back(bar.first_sample);
      last_sample.push_back(bar.last_sample);
      amplitude.push_back(bar.amplitude);
      if (with_seconds) {
        time_s.push_back(bar.time_s.value_or(kEmpty));
        frequency_hz.push_back(bar.frequency_hz.value_or(kEmpty));
      }
    }
  }
};

py::tuple bars_columns(const std::vector<std::string>& inputs, std::optional<std::string> range,
                       std::optional<int> jobs, bool skip_bad) {
  if (inputs.empty()) raise_value_error("no run file, record file or folder is named");
  std::vector<std::string> arguments;
  if (range) arguments.push_back("--record=" + *range);
  if (jobs) arguments.push_back("--jobs=" + std::to_string(*jobs));
  cli::Options options = command_options(arguments);
  options.record = inputs.front();
  options.more_records.assign(inputs.begin() + 1, inputs.end());

  Columns columns;
  std::vector<std::string> skipped;
  run_table::TableEnd end;
  std::string refused_file = options.record;  // the file a refusal names
  bool with_seconds = false;
  const char* file_column = nullptr;  // the column that names each record's file
  std::string source;
  run_table::RunRecord first;
  run_table::Unopened unopened;
  {
    // Everything that calls the library, closing the runs included, without the GIL: another
    // thread may hold the library's lock while it waits for the GIL (h5py does).
    const py::gil_scoped_release released;
    run_table::TableSettings settings;  // which asks the library whether it takes threads
    settings.jobs = options.jobs.value_or(reading::default_jobs());
    settings.skip_bad = skip_bad;
    std::unique_ptr<run_table::RecordSequence> records = reading::tabled_records(
        options, {cli::Work::kTables, cli::look_at_input(options.record)}, &end.error, &unopened);
    if (records) {
      with_seconds = run_table::tables_with_seconds(*records);
      source = reading::source_name(options, *records);
      std::string unread;
      if (!records->read(0, &first, &unread)) first = {};
      run_table::TableFacts facts;
      facts.files_are_runs = records->names_runs();
      file_column = run_table::file_column(facts);
      columns.reserve(records->size() * kBars);
      run_table::TableOutputs outputs;
      size_t taken = 0;
      outputs.bar_rows = [&](const run_table::BarRow* rows, const std::string& file) {
        columns.take(rows, with_seconds, file);
        // Ctrl+C in the interpreter stops a long table, at every 256th record.
        if (++taken % 256 != 0) return true;
        const py::gil_scoped_acquire held;
        return PyErr_CheckSignals() == 0;
      };
      end = run_table::table_run(*records, outputs, settings,
                                 [&](const std::string& why) { skipped.push_back(why); });
      // A record file that cannot be read is named itself; a run by its own name.
      if (end.record_refused && !run_table::is_run_file(options.record)) {
        refused_file = records->name(end.refused_at);
      }
    }
  }
  if (end.error == run_table::kTableStopped) throw py::error_already_set();
  if (!unopened.file.empty()) raise_failure(end.error, unopened.system_error, unopened.file);
  if (!end.error.empty()) raise_refused(end.error, refused_file);

  py::dict out;
  out["record"] = as_array(std::move(columns.record));
  out["read_at"] = as_array(std::move(columns.read_at));
  out["row"] = as_array(std::move(columns.row));
  out["harmonic"] = as_array(std::move(columns.harmonic));
  out["first_sample"] = as_array(std::move(columns.first_sample));
  out["last_sample"] = as_array(std::move(columns.last_sample));
  out["amplitude"] = as_array(std::move(columns.amplitude));
  if (with_seconds) {
    out["time_s"] = as_array(std::move(columns.time_s));
    out["frequency_hz"] = as_array(std::move(columns.frequency_hz));
  }
  // Record files and the records of several runs end their rows with the file's name, as the
  // CSV does: as os.fsdecode gives a name, its undecodable bytes escaped.
  if (!columns.file.empty()) {
    py::list names;
    for (const std::string& name : columns.file) names.append(file_name_text(name));
    out[file_column] = py::array(names);
  }
  py::list left_out;
  for (const std::string& why : skipped) left_out.append(message_text(why));
  // As the CSV's head says them: the source, and the first record's interval and note.
  py::dict facts;
  facts["source"] = file_name_text(source);
  if (first.info.sample_interval_s > 0) facts["sample_interval_s"] = first.info.sample_interval_s;
  if (!first.info.note.empty()) facts["note"] = message_text(first.info.note);
  return py::make_tuple(out, left_out, facts);
}

// Codes in volts, as every record is shown and tabled: 32-bit floats.
py::array_t<float> volts(const py::array_t<uint16_t, py::array::c_style>& codes) {
  py::array_t<float> out(std::vector<py::ssize_t>(codes.shape(), codes.shape() + codes.ndim()));
  const uint16_t* in = codes.data();
  float* values = out.mutable_data();
  for (py::ssize_t i = 0; i < codes.size(); ++i) values[i] = acquire::recorder::volts_of(in[i]);
  return out;
}

}  // namespace

void bind_bars(py::module_& module) {
  module.def("bars", &bars, py::arg("codes"), py::arg("jobs") = py::none(),
             "The (N, 64) amplitudes of (N, 4096) uint16 codes; camview.bars wraps it.");
  module.def("volts", &volts, py::arg("codes"), "Codes in volts, as float32.");
  module.def("bars_columns", &bars_columns, py::arg("inputs"), py::arg("records") = py::none(),
             py::arg("jobs") = py::none(),
             py::arg("skip_bad") = false,
             "The bars table's columns and the records left out; camview.bars_table wraps it.");
}

}  // namespace camview_python
