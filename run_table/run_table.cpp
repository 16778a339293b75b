#include "run_table/run_table.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

#include "chart/bars.h"
#include "run_table/bars_h5.h"
#include "run_table/in_order.h"
#include "run_table/progress.h"
#include "run_table/table_text.h"
#include "state/crate_modules.h"

namespace run_table {

namespace {

constexpr size_t kBars = 64;

struct Tabled {
  std::string error;  // empty when the record was read
  RecordInfo info;
  std::array<double, kBars> amplitudes;
};

// A few consecutive records, worked on by one thread: their rows as text, and what the
// HDF5 table takes from each.
struct Batch {
  std::vector<Tabled> records;
  std::string bars, samples;
  std::vector<RunRecord> read;  // the codes' buffers, reused
  std::vector<std::string> errors;
};

size_t batch_size(const TableOutputs& outputs) {
  // The samples are some 100 KB of text a record.
  return outputs.samples_csv != nullptr ? 2 : 32;
}

// With records left out, the count of those tabled is known only at the end, and the head
// that gives it comes first: the rows wait in a spool, a file with no name that goes with
// the program, and follow the head at the end.
class Spool {
 public:
  Spool() : file_(std::tmpfile()), error_(file_ ? 0 : errno) {}
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  ~Spool() {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool write(const std::string& text) {
    if (error_ == 0 && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      error_ = errno;
    }
    return error_ == 0;
  }
  // Writes what it holds to `out`; false, with *error, when the spool failed (the output's
  // own failures are the output's).
  bool copy_to(files::OutputFile& out, std::string* error) {
    if (error_ == 0 && (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)) {
      error_ = errno;
    }
    std::string block(1 << 20, '\0');
    while (error_ == 0) {
      const size_t got = std::fread(block.data(), 1, block.size(), file_);
      if (got == 0) {
        if (std::ferror(file_)) error_ = errno;
        break;
      }
      if (!out.write(std::string_view(block.data(), got))) {
        *error = out.error();
        return false;
      }
    }
    if (error_ != 0) {
      *error = failure(out.path());
      return false;
    }
    return true;
  }
  std::string failure(const std::string& path) const {
    return "cannot hold back the rows of " + path + ": " + std::strerror(error_);
  }

 private:
  std::FILE* file_;
  int error_;
};

bool first_interval_known(const RecordSequence& records) {
  RunRecord first;
  std::string ignored;
  return records.size() > 0 && records.read(0, &first, &ignored) &&
         first.info.sample_interval_s > 0;
}

}  // namespace

TableEnd table_run(const RecordSequence& records, const TableOutputs& outputs,
                   const TableSettings& settings,
                   const std::function<void(const std::string&)>& skipped) {
  const size_t per_batch = batch_size(outputs);
  const size_t batches = (records.size() + per_batch - 1) / per_batch;
  const bool with_seconds = first_interval_known(records);
  std::optional<BarsH5> h5;
  std::string error;
  bool refused = false;
  if (outputs.bars_h5 != nullptr) {
    h5.emplace();
    if (!h5->create(outputs.bars_h5->temporary_path(), outputs.bars_h5->path(), &error)) {
      return {error};
    }
  }
  // Without records left out, every record is tabled or none is written.
  std::unique_ptr<Spool> bars_spool, samples_spool;
  if (outputs.bars_csv != nullptr) {
    if (settings.skip_bad) {
      bars_spool = std::make_unique<Spool>();
    } else {
      outputs.bars_csv->write(bars_head(records.size(), with_seconds));
    }
  }
  if (outputs.samples_csv != nullptr) {
    if (settings.skip_bad) {
      samples_spool = std::make_unique<Spool>();
    } else {
      outputs.samples_csv->write(samples_head(records.size(), with_seconds));
    }
  }
  size_t tabled_count = 0;

  const auto work = [&](size_t b, Batch& batch) {
    const size_t from = b * per_batch, to = std::min(records.size(), from + per_batch);
    batch.records.resize(to - from);
    batch.read.resize(to - from);
    batch.errors.resize(to - from);
    batch.bars.clear();
    batch.samples.clear();
    records.read_some(from, to, batch.read.data(), batch.errors.data());
    std::array<float, N_max> volts;
    for (size_t i = from; i < to; ++i) {
      Tabled& tabled = batch.records[i - from];
      const RunRecord& read = batch.read[i - from];
      tabled.error = batch.errors[i - from];
      if (!tabled.error.empty()) continue;
      tabled.info = read.info;
      for (int16_t s = 0; s < N_max; ++s) volts[s] = acquire::recorder::volts_of(read.codes[s]);
      bar_amplitudes(volts.data(), tabled.amplitudes.data());
      const int64_t number = records.number(i);
      if (outputs.bars_csv != nullptr) {
        append_bar_rows(batch.bars, number, tabled.info, tabled.amplitudes.data(), with_seconds);
      }
      if (outputs.samples_csv != nullptr) {
        append_sample_rows(batch.samples, number, tabled.info, read.codes.data(), volts.data(),
                           with_seconds);
      }
    }
  };

  Progress progress(records.size(), settings.progress);
  size_t done = 0;
  const auto take = [&](size_t b, Batch& batch) {
    for (size_t j = 0; j < batch.records.size(); ++j) {
      const Tabled& tabled = batch.records[j];
      const size_t i = b * per_batch + j;
      if (!tabled.error.empty()) {
        const std::string why = records.name(i) + ": " + tabled.error;
        if (!settings.skip_bad) {
          error = why + " (--skip-bad leaves such records out)";
          refused = true;
          return false;
        }
        skipped(why);
        continue;
      }
      if (h5 && !h5->append(records.number(i), tabled.info, tabled.amplitudes.data(), &error)) {
        return false;
      }
      if (outputs.kept != nullptr) {
        outputs.kept->volts.insert(outputs.kept->volts.end(), tabled.amplitudes.begin(),
                                   tabled.amplitudes.end());
        outputs.kept->read_at.push_back(tabled.info.read_at);
      }
      ++tabled_count;
    }
    for (const auto& [file, spool, text] :
         {std::tuple{outputs.bars_csv, bars_spool.get(), &batch.bars},
          std::tuple{outputs.samples_csv, samples_spool.get(), &batch.samples}}) {
      if (spool != nullptr && !spool->write(*text)) {
        error = spool->failure(file->path());
        return false;
      }
      if (spool == nullptr && file != nullptr && !file->write(*text)) {
        error = file->error();
        return false;
      }
    }
    done += batch.records.size();
    progress.advance(done);
    return true;
  };
  // The workers read a run through the library under a lock of their own while this thread
  // writes the bars' HDF5 file without it: safe only in a thread-safe build of the library.
  // In any other the whole table runs on this thread, every call one after another.
  const int jobs = settings.hdf5_thread_safe ? settings.jobs : 1;
  const size_t window = 4 * static_cast<size_t>(jobs) + 4;
  if (!run_in_order<Batch>(batches, jobs, window, work, take)) return {error, refused};
  if (tabled_count == 0 && records.size() > 0) {
    return {"no record could be tabled: each of the " + std::to_string(records.size()) +
                " was left out",
            true};
  }
  if (bars_spool && (!outputs.bars_csv->write(bars_head(tabled_count, with_seconds)) ||
                     !bars_spool->copy_to(*outputs.bars_csv, &error))) {
    return {error.empty() ? outputs.bars_csv->error() : error};
  }
  if (samples_spool && (!outputs.samples_csv->write(samples_head(tabled_count, with_seconds)) ||
                        !samples_spool->copy_to(*outputs.samples_csv, &error))) {
    return {error.empty() ? outputs.samples_csv->error() : error};
  }
  if (h5 && !h5->close(&error)) return {error};
  return {};
}

}  // namespace run_table
