#include "run_table/run_table.h"

#include <array>
#include <optional>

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
  std::vector<std::array<float, N_max>> volts;  // and their samples in volts
  std::vector<std::string> errors;
};

size_t batch_size(const TableOutputs& outputs) {
  // The samples are some 100 KB of text a record.
  return outputs.samples_csv != nullptr ? 2 : 32;
}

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
  if (outputs.bars_csv != nullptr) outputs.bars_csv->write(bars_head(records.size(), with_seconds));
  if (outputs.samples_csv != nullptr)
    outputs.samples_csv->write(samples_head(records.size(), with_seconds));

  const auto work = [&](size_t b, Batch& batch) {
    const size_t from = b * per_batch, to = std::min(records.size(), from + per_batch);
    batch.records.resize(to - from);
    batch.read.resize(to - from);
    batch.errors.resize(to - from);
    batch.bars.clear();
    batch.samples.clear();
    records.read_some(from, to, batch.read.data(), batch.errors.data());
    // The records read, their amplitudes all at once (side by side where the CPU can).
    batch.volts.resize(to - from);
    std::vector<const float*> samples;
    std::vector<double*> amplitudes;
    for (size_t i = from; i < to; ++i) {
      Tabled& tabled = batch.records[i - from];
      const RunRecord& read = batch.read[i - from];
      tabled.error = batch.errors[i - from];
      if (!tabled.error.empty()) continue;
      std::array<float, N_max>& volts = batch.volts[i - from];
      for (int16_t s = 0; s < N_max; ++s) volts[s] = acquire::recorder::volts_of(read.codes[s]);
      samples.push_back(volts.data());
      amplitudes.push_back(tabled.amplitudes.data());
    }
    bar_amplitudes_of(samples.data(), static_cast<int>(samples.size()), amplitudes.data());
    for (size_t i = from; i < to; ++i) {
      Tabled& tabled = batch.records[i - from];
      const RunRecord& read = batch.read[i - from];
      if (!tabled.error.empty()) continue;
      tabled.info = read.info;
      const std::array<float, N_max>& volts = batch.volts[i - from];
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
    }
    for (const auto& [file, text] : {std::pair{outputs.bars_csv, &batch.bars},
                                     std::pair{outputs.samples_csv, &batch.samples}}) {
      if (file != nullptr && !file->write(*text)) {
        error = file->error();
        return false;
      }
    }
    done += batch.records.size();
    progress.advance(done);
    return true;
  };
  const size_t window = 4 * static_cast<size_t>(settings.jobs) + 4;
  if (!run_in_order<Batch>(batches, settings.jobs, window, work, take)) return {error, refused};
  if (h5 && !h5->close(&error)) return {error};
  return {};
}

}  // namespace run_table
