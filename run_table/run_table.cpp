#include "run_table/run_table.h"

#include <array>
#include <optional>

#include "chart/bars.h"
#include "run_table/bars_h5.h"
#include "run_table/in_order.h"
#include "run_table/progress.h"
#include "run_table/table_size.h"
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

// The tables' facts, from the first record: whether its sample interval is known, and its
// note.
TableFacts table_facts(const RecordSequence& records, const std::string& source,
                       RunRecord* first, bool* read) {
  TableFacts facts{records.size(), false, source, {},
                   records.size() > 0 && !records.file_name(0).empty()};
  std::string ignored;
  *read = records.size() > 0 && records.read(0, first, &ignored);
  if (*read) {
    facts.with_seconds = first->info.sample_interval_s > 0;
    facts.note = first->info.note;
  }
  return facts;
}

// What each table asked for will take, worked out from the first record's rows.
std::vector<PlannedTable> plan_tables(const RecordSequence& records, const TableOutputs& outputs,
                                      const TableFacts& facts, const RunRecord& first) {
  std::array<float, N_max> volts;
  std::array<double, kBars> amplitudes;
  for (int16_t s = 0; s < N_max; ++s) volts[s] = acquire::recorder::volts_of(first.codes[s]);
  bar_amplitudes(volts.data(), amplitudes.data());
  const uint64_t n = records.size();
  const int64_t from = records.number(0), to = records.number(records.size() - 1);
  std::vector<PlannedTable> planned;
  std::string rows;
  if (outputs.bars_csv != nullptr) {
    append_bar_rows(rows, from, first.info, amplitudes.data(), facts.with_seconds,
                    records.file_name(0));
    planned.push_back({outputs.bars_csv, table_bytes(bars_head(facts).size(), rows.size(),
                                                     kBars, n, from, to)});
  }
  if (outputs.samples_csv != nullptr) {
    rows.clear();
    append_sample_rows(rows, from, first.info, first.codes.data(), volts.data(),
                       facts.with_seconds);
    planned.push_back({outputs.samples_csv, table_bytes(samples_head(facts).size(), rows.size(),
                                                        N_max, n, from, to)});
  }
  if (outputs.bars_h5 != nullptr) planned.push_back({outputs.bars_h5, bars_h5_bytes(n)});
  return planned;
}

}  // namespace

TableEnd table_run(const RecordSequence& records, const TableOutputs& outputs,
                   const TableSettings& settings,
                   const std::function<void(const std::string&)>& skipped) {
  const size_t per_batch = batch_size(outputs);
  const size_t batches = (records.size() + per_batch - 1) / per_batch;
  RunRecord first;
  bool first_read = false;
  const TableFacts facts = table_facts(records, settings.source, &first, &first_read);
  const bool with_seconds = facts.with_seconds;
  // Before anything is written: a table that will not fit its disk is refused.
  uint64_t planned_bytes = 0;
  if (first_read) {
    const std::vector<PlannedTable> planned = plan_tables(records, outputs, facts, first);
    if (const std::string why = room_for(planned); !why.empty()) return {why};
    for (const PlannedTable& table : planned) planned_bytes += table.bytes;
  }
  std::optional<BarsH5> h5;
  std::string error;
  bool refused = false;
  if (outputs.bars_h5 != nullptr) {
    h5.emplace();
    h5->set_source(settings.source);
    if (!h5->create(outputs.bars_h5->temporary_path(), outputs.bars_h5->path(), &error)) {
      return {error};
    }
  }
  if (outputs.bars_csv != nullptr) outputs.bars_csv->write(bars_head(facts));
  if (outputs.samples_csv != nullptr)
    outputs.samples_csv->write(samples_head(facts));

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
        append_bar_rows(batch.bars, number, tabled.info, tabled.amplitudes.data(), with_seconds,
                        records.file_name(i));
      }
      if (outputs.samples_csv != nullptr) {
        append_sample_rows(batch.samples, number, tabled.info, read.codes.data(), volts.data(),
                           with_seconds);
      }
    }
  };

  Progress progress(records.size(), settings.progress,
                    planned_bytes > 0 ? "tables of about " + size_text(planned_bytes) : "");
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
        if (outputs.kept->read_at.empty()) {
          outputs.kept->sample_interval_s = tabled.info.sample_interval_s;
          outputs.kept->note = tabled.info.note;
        }
        outputs.kept->read_at.push_back(tabled.info.read_at);
        outputs.kept->numbers.push_back(records.number(i));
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
