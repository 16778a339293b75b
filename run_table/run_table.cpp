#include "run_table/run_table.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

#include "chart/bars.h"
#include "run_table/bar_rows.h"
#include "run_table/bars_h5.h"
#include "run_table/in_order.h"
#include "run_table/progress.h"
#include "run_table/table_size.h"
#include "run_table/table_text.h"
#include "state/crate_modules.h"

namespace run_table {

report::RunAmplitudes KeptAmplitudes::figure(std::string source) const {
  return {std::move(source), bar_layout(), volts, read_at, numbers, sample_interval_s, note};
}

namespace {

struct Tabled {
  std::string error;  // empty when the record was read
  RecordInfo info;
  std::array<double, kBarsPerRecord> amplitudes;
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

// A thread's memory is what its batches hold, some 26 KB of codes and volts a record and,
// for the bars, 4 KB of text: 16 records (or 2 of the samples, some 100 KB of text a
// record) are under half a megabyte, enough for a record in each of 4 lanes several times.
size_t batch_size(const TableOutputs& outputs) {
  return outputs.samples_csv != nullptr ? 2 : 16;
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
  bool copy_to(files::ByteSink& out, std::string* error) {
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

}  // namespace

bool tables_with_seconds(const RecordSequence& records) {
  RunRecord first;
  std::string ignored;
  return records.size() > 0 && records.read(0, &first, &ignored) &&
         first.info.sample_interval_s > 0;
}

namespace {

// The tables' facts, from the first record: whether its sample interval is known; and the
// records' notes, or where the records cannot tell them without reading all, the first's.
TableFacts table_facts(const RecordSequence& records, const std::string& source,
                       RunRecord* first, bool* read) {
  TableFacts facts{records.size(), false, source, records.notes(),
                   records.size() > 0 && !records.file_name(0).empty(), records.names_runs()};
  std::string ignored;
  *read = records.size() > 0 && records.read(0, first, &ignored);
  if (*read) {
    facts.with_seconds = first->info.sample_interval_s > 0;
    if (facts.notes.empty()) facts.notes.push_back({records.number(0), first->info.note});
  }
  return facts;
}

// What each table asked for will take, worked out from the first record's rows.
std::vector<PlannedTable> plan_tables(const RecordSequence& records, const TableOutputs& outputs,
                                      const TableFacts& facts, const RunRecord& first) {
  std::array<float, N_max> volts;
  std::array<double, kBarsPerRecord> amplitudes;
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
                                                     kBarsPerRecord, n, from, to)});
  }
  if (outputs.samples_csv != nullptr) {
    rows.clear();
    append_sample_rows(rows, from, first.info, first.codes.data(), volts.data(),
                       facts.with_seconds, records.file_name(0));
    planned.push_back({outputs.samples_csv, table_bytes(samples_head(facts).size(), rows.size(),
                                                        N_max, n, from, to)});
  }
  if (outputs.bars_h5 != nullptr) {
    planned.push_back({outputs.bars_h5, bars_h5_bytes(n, records.file_name(0).size())});
  }
  return planned;
}

}  // namespace

namespace {

// Where the tables go as they are made: the bars' HDF5 file, and with records left out the
// CSV tables spooled until their count is known for the heading.
struct Sinks {
  std::optional<BarsH5> h5;
  std::unique_ptr<Spool> bars_spool, samples_spool;
};

// Opens the sinks and writes the CSV headings that are known at once; false, with *error.
bool open_sinks(const TableOutputs& outputs, const TableSettings& settings,
                const TableFacts& facts, Sinks* sinks, std::string* error) {
  if (outputs.bars_h5 != nullptr) {
    sinks->h5.emplace();
    if (!sinks->h5->create(outputs.bars_h5->temporary_path(), outputs.bars_h5->path(),
                           facts.with_files ? file_column(facts) : nullptr, error)) {
      return false;
    }
    sinks->h5->set_source(settings.source);
  }
  // Without records left out, every record is tabled or none is written.
  for (const auto& [out, spool, head] :
       {std::tuple{outputs.bars_csv, &sinks->bars_spool, &bars_head},
        std::tuple{outputs.samples_csv, &sinks->samples_spool, &samples_head}}) {
    if (out == nullptr) continue;
    if (settings.skip_bad) {
      *spool = std::make_unique<Spool>();
    } else {
      out->write(head(facts));
    }
  }
  return true;
}

// Reads the records from `from` to `to` of a batch and makes their rows: their amplitudes all
// at once (side by side where the CPU can), then the CSV text asked for.
void table_batch(const RecordSequence& records, const TableOutputs& outputs, bool with_seconds,
                 size_t from, size_t to, Batch& batch) {
  batch.records.resize(to - from);
  batch.read.resize(to - from);
  batch.errors.resize(to - from);
  batch.bars.clear();
  batch.samples.clear();
  // The samples' table gives each record's codes; the bars take them shuffled as stored, and
  // unshuffle them in the pass that makes them volts.
  records.read_some(from, to, batch.read.data(), batch.errors.data(),
                    outputs.samples_csv == nullptr);
  batch.volts.resize(to - from);
  std::vector<RecordCodes> codes;
  std::vector<float*> samples;
  std::vector<double*> amplitudes;
  for (size_t i = from; i < to; ++i) {
    Tabled& tabled = batch.records[i - from];
    tabled.error = batch.errors[i - from];
    if (!tabled.error.empty()) continue;
    codes.push_back({batch.read[i - from].codes.data(), batch.read[i - from].shuffled});
    samples.push_back(batch.volts[i - from].data());
    amplitudes.push_back(tabled.amplitudes.data());
  }
  bar_amplitudes_of_codes(codes.data(), static_cast<int>(codes.size()), samples.data(),
                          amplitudes.data());
  for (size_t i = from; i < to; ++i) {
    Tabled& tabled = batch.records[i - from];
    const RunRecord& read = batch.read[i - from];
    if (!tabled.error.empty()) continue;
    tabled.info = read.info;
    const std::array<float, N_max>& volts = batch.volts[i - from];
    const int64_t number = records.number(i);
    if (outputs.bars_csv != nullptr) {
      append_bar_rows(batch.bars, number, tabled.info, tabled.amplitudes.data(), with_seconds,
                      records.file_name(i));
    }
    if (outputs.samples_csv != nullptr) {
      append_sample_rows(batch.samples, number, tabled.info, read.codes.data(), volts.data(),
                         with_seconds, records.file_name(i));
    }
  }
}

// Hands record i, tabled, to the outputs that take one record at a time: the HDF5 file, the
// rows heard in memory, the amplitudes kept for a figure. False, with *error.
bool take_tabled(const RecordSequence& records, size_t i, const Tabled& tabled,
                 const TableOutputs& outputs, bool with_seconds, Sinks& sinks,
                 std::string* error) {
  if (sinks.h5 && !sinks.h5->append(records.number(i), tabled.info, tabled.amplitudes.data(),
                                    records.file_name(i), error)) {
    return false;
  }
  if (outputs.bar_rows) {
    std::array<BarRow, kBarsPerRecord> rows;
    bar_rows(records.number(i), tabled.info, tabled.amplitudes.data(), with_seconds, rows.data());
    if (!outputs.bar_rows(rows.data(), records.file_name(i))) {
      *error = kTableStopped;
      return false;
    }
  }
  if (outputs.kept != nullptr) {
    KeptAmplitudes& kept = *outputs.kept;
    if (kept.read_at.empty()) {
      kept.sample_interval_s = tabled.info.sample_interval_s;
      kept.note = kept.last_note = tabled.info.note;
    } else if (tabled.info.note != kept.last_note) {
      kept.last_note = tabled.info.note;
      if (!kept.note.empty()) kept.note += "; ";
      kept.note += "from record " + std::to_string(records.number(i)) + ": " +
                   (kept.last_note.empty() ? "no note" : kept.last_note);
    }
    kept.volts.insert(kept.volts.end(), tabled.amplitudes.begin(), tabled.amplitudes.end());
    kept.read_at.push_back(tabled.info.read_at);
    kept.numbers.push_back(records.number(i));
  }
  return true;
}

// A batch's CSV text, to its spool or straight to its table. False, with *error.
bool write_batch_text(const TableOutputs& outputs, Sinks& sinks, const Batch& batch,
                      std::string* error) {
  for (const auto& [file, spool, text] :
       {std::tuple{outputs.bars_csv, sinks.bars_spool.get(), &batch.bars},
        std::tuple{outputs.samples_csv, sinks.samples_spool.get(), &batch.samples}}) {
    if (spool != nullptr && !spool->write(*text)) {
      *error = spool->failure(file->path());
      return false;
    }
    if (spool == nullptr && file != nullptr && !file->write(*text)) {
      *error = file->error();
      return false;
    }
  }
  return true;
}

// Once every record is taken: the spooled tables under their headings, the HDF5 file
// closed. Empty, or why not.
std::string close_sinks(const TableOutputs& outputs, const TableFacts& tabled_facts,
                        Sinks& sinks) {
  std::string error;
  for (const auto& [out, spool, head] :
       {std::tuple{outputs.bars_csv, sinks.bars_spool.get(), &bars_head},
        std::tuple{outputs.samples_csv, sinks.samples_spool.get(), &samples_head}}) {
    if (spool && (!out->write(head(tabled_facts)) || !spool->copy_to(*out, &error))) {
      return error.empty() ? out->error() : error;
    }
  }
  if (sinks.h5 && !sinks.h5->close(&error)) return error;
  return "";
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
  Sinks sinks;
  std::string error;
  if (!open_sinks(outputs, settings, facts, &sinks, &error)) return {error};

  const auto work = [&](size_t b, Batch& batch) {
    const size_t from = b * per_batch;
    table_batch(records, outputs, with_seconds, from, std::min(records.size(), from + per_batch),
                batch);
  };
  Progress progress(records.size(), settings.progress,
                    planned_bytes > 0 ? "tables of about " + size_text(planned_bytes) : "");
  size_t done = 0;
  size_t tabled_count = 0;
  bool refused = false;
  size_t refused_at = 0;
  const auto take = [&](size_t b, Batch& batch) {
    for (size_t j = 0; j < batch.records.size(); ++j) {
      const Tabled& tabled = batch.records[j];
      const size_t i = b * per_batch + j;
      if (!tabled.error.empty()) {
        const std::string why = records.name(i) + ": " + tabled.error;
        if (!settings.skip_bad) {
          error = why + " (--skip-bad leaves such records out)";
          refused = true;
          refused_at = i;
          return false;
        }
        skipped(why);
        continue;
      }
      if (!take_tabled(records, i, tabled, outputs, with_seconds, sinks, &error)) return false;
      ++tabled_count;
    }
    if (!write_batch_text(outputs, sinks, batch, &error)) return false;
    done += batch.records.size();
    progress.advance(done);
    return true;
  };
  // The workers read a run through the library under a lock of their own while this thread
  // writes the bars' HDF5 file without it: safe only in a thread-safe build of the library.
  // In any other the whole table runs on this thread, every call one after another.
  const int jobs = settings.hdf5_thread_safe ? settings.jobs : 1;
  // Two batches in hand a thread, one worked and one waiting to be taken: on 8 threads no
  // faster with more, and a thread's share of the peak memory under 2 MiB.
  const size_t window = 2 * static_cast<size_t>(jobs) + 2;
  if (!run_in_order<Batch>(batches, jobs, window, work, take)) return {error, refused, refused_at};
  if (tabled_count == 0 && records.size() > 0) {
    return {"no record could be tabled: each of the " + std::to_string(records.size()) +
                " was left out",
            true};
  }
  TableFacts tabled_facts = facts;
  tabled_facts.records = tabled_count;
  return {close_sinks(outputs, tabled_facts, sinks)};
}

}  // namespace run_table
